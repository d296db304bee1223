#ifndef KOLM_TEST_NETWORK_PROCESS_H
#define KOLM_TEST_NETWORK_PROCESS_H

// halvane-kdb in a network mode as a child process on a free loopback port,
// and plain client connections to it.

#include "child_process.h"
#include "free_port.h"
#include "kdb_program.h"

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One client connection with line reads bounded in time.
class Connection
{
public:
    explicit Connection(int fd) : m_fd(fd) {}
    ~Connection() { close(m_fd); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int fd() const { return m_fd; }

    void send(const std::string &bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // The next line with its LF; empty after the time-out or at the end.
    std::string line(int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t lf = m_buffer.find('\n');
            if (lf != std::string::npos) {
                std::string line = m_buffer.substr(0, lf + 1);
                m_buffer.erase(0, lf + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p{m_fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                return std::string();
            char bytes[4096];
            const ssize_t n = recv(m_fd, bytes, sizeof bytes, 0);
            if (n <= 0)
                return std::string();
            m_buffer.append(bytes, size_t(n));
        }
    }

    // Sends one command line and returns the lines up to its echo line.
    std::string command(const std::string &text, char letter)
    {
        send(text);
        std::string lines;
        for (std::string l = line(); !l.empty(); l = line()) {
            lines += l;
            if (l == std::string(1, letter) + "\n")
                break;
        }
        return lines;
    }

private:
    int m_fd;
    std::string m_buffer;
};

// Whether process pid listens on the TCP port: one of the system's
// listening sockets on that port is among its open descriptors. Another
// program that holds the port does not count.
inline bool processListensOn(pid_t pid, int port)
{
    std::set<std::string> listeners;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const size_t colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoul(local.substr(colon + 1), nullptr, 16) == unsigned(port))
                listeners.insert("socket:[" + inode + "]");
        }
    }
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(folder.c_str());
    if (!fds)
        return false;
    bool found = false;
    while (const dirent *entry = readdir(fds)) {
        char target[64] = {};
        const std::string path = folder + "/" + entry->d_name;
        if (readlink(path.c_str(), target, sizeof target - 1) > 0 && listeners.count(target)) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

// halvane-kdb in a network mode on a free port. A port taken between the
// probe and the program's bind ends the program, and the connection would
// reach the port's other owner: the program starts again on another port
// unless it listens there itself.
class NetworkProcess
{
public:
    bool start(std::vector<std::string> args, const std::string &input = std::string())
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freePort();
            std::vector<std::string> all{kProgram, "-p", std::to_string(port)};
            all.insert(all.end(), args.begin(), args.end());
            child = std::make_unique<ChildProcess>(all);
            child->write(input);
            child->closeInput();
            if (child->waitForSignalHandlers(10000) && listens() && (connection = connect()))
                return true;
        }
        return false;
    }

    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<Connection> connection;
    int port = 0;
    // The receive buffer of the connections made from now on, in bytes; 0
    // leaves the system's. A small one fills at once when its client reads
    // nothing.
    int receiveBuffer = 0;

    // Whether the program listens on its port; false after five seconds.
    bool listens() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!processListensOn(child->pid(), port)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // A new connection to the program; null after five seconds of trying.
    std::unique_ptr<Connection> connect()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (receiveBuffer > 0)
                setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            const sockaddr_in address = loopbackAddress(port);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                return std::make_unique<Connection>(fd);
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }
};

#endif
