#ifndef FILE_SIZE_SIGNAL_H
#define FILE_SIZE_SIGNAL_H

// Makes a write past the file size limit (ulimit -f) fail with EFBIG, "File
// too large", which the program then reports, instead of ending the process
// with SIGXFSZ and everything it has not saved. Each program calls it first
// thing; a test that lowers the limit in its own process calls it as the
// program does.
void ignoreFileSizeSignal();

#endif
