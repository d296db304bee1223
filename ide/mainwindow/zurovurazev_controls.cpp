// Enabling the device controls by the connection, the device's
// capabilities and kind, and what it is doing now (DevState).

#include "zurovurazev.h"

#include "device_capabilities.h"
#include "page_dialogs.h"
#include "qmaterialfont.h"
#include "ui_zurovurazev.h"

#include <QPointer>

// Decides which device actions are shown and enabled from the connection, the device's capability
// bits, its kind and its DevState. setupControls is the full refresh: it first refreshes the
// debug, upload, launch and start-debugging actions through updateDebugActions, then gates the
// device bar, menus and view pages. uploadRuns and deviceTakesScript are shared predicates that
// keep upload, launch and debugging from overlapping a running upload chain.
void ZuROVUrazev::setupControls()
{
    updateDebugActions();
    // While the script runs the action halts it, otherwise it starts it.
    QMaterialIcon::setIcon(messenger && device.state == DS_Messaging ? QStringLiteral("cancel")
                                                                     : QStringLiteral("input"),
                           ui->actionLaunch);
    if (!messenger) {
        ui->deviceBar->setEnabled(false);
        ui->menuOptions->setEnabled(false);
        device.info.clear();
        device.configInfo.clear();
        // Without a link, every device page is dropped and the view falls back to the script page.
        viewActionsReset();
        pagesel_clicked(T_Script);
        ui->menuView->setEnabled(false);
        return;
    }
    ui->menuOptions->setEnabled(true);
    ui->deviceBar->setEnabled(true);

    const quint32 caps = device.capabilities;
    const DevState devState = device.state;
    ui->actionDownload->setVisible(caps & (DeviceCapability::Configurable | DeviceCapability::Scripts));
    ui->actionDownload->setEnabled(devState != DS_Config);

    if (devState == DS_Invalid) {
        pagesel_clicked(T_Script);
        ui->menuView->setEnabled(false);
        ui->actionDownload->setEnabled(false);
        return;
    }
    ui->actionDownload->setEnabled(true);
    ui->menuView->setEnabled(true);
    viewActionsReset();
    // The chat page needs the Radio capability bit; the config page appears only while the device
    // is in DS_Config.
    viewActionEnable(T_Chat, caps & DeviceCapability::Radio);
    viewActionEnable(T_Config, devState == DS_Config);

    switch (device.kind) {
    case D_Generic:
        ui->actionDownload->setEnabled(false);
        break;
    case D_Unknown: {
        // The box runs an event loop: the window or its transport may go.
        const QPointer<ZuROVUrazev> self(this);
        pageWarning(this, tr("Unknown Device"),
                    tr("Connected device %1 is not known")
                        .arg(QStringLiteral("%1 (%2)").arg(int(device.kind)).arg(device.firmware)));
        // The box may outlive the window or the link, so self and messenger are checked before any
        // ui access.
        if (!self || !messenger)
            return;
        pagesel_clicked(T_Script);
        ui->menuView->setEnabled(false);
        ui->actionDownload->setEnabled(false);
        break;
    }
    case D_GW:
        // A gateway keeps only the pages enabled above; it neither debugs nor runs scripts.
        viewActionEnable(T_Debug, false);
        viewActionEnable(T_Script, false);
        break;
    case D_PLC:
        break;
    }
}

bool ZuROVUrazev::deviceTakesScript() const
{
    // A script is accepted only between upload chains, while messaging, in config, or after a
    // debug session has ended.
    return messenger && !uploadRuns()
        && (device.state == DS_Messaging || device.state == DS_Config || debugEnded());
}

bool ZuROVUrazev::uploadRuns() const
{
    // These four states make up the upload chain, from the halt through the writes.
    return state == CS_DBG_HALT || state == CS_WRITE_PREP || state == CS_WRITE_CFG || state == CS_WRITE_ASM_BIN;
}

void ZuROVUrazev::updateLaunchAction()
{
    // Launch needs an image on the device; during debugging, only once the session has ended.
    ui->actionLaunch->setEnabled(device.imageSize != 0 && !uploadRuns()
                                 && (device.state != DS_Debugging || debugEnded()));
}

void ZuROVUrazev::updateScriptActions()
{
    const bool takesUploads = device.capabilities & (DeviceCapability::Configurable | DeviceCapability::Scripts);
    ui->actionUpload->setEnabled(takesUploads && deviceTakesScript());
    updateLaunchAction();
    ui->actionStart_Debugging->setEnabled(!uploadRuns() && (device.state != DS_Debugging || debugEnded()));
}
