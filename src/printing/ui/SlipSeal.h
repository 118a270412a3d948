#pragma once
// The seal of the slip's supplier block as the main window offers it: its state (SealState),
// loaded at the end of the settings file, after opening a slip and after recalling a supplier
// profile, shown in the seal box PictureSTMP beside the supplier lines, stamped by the print;
// the seal menu "はんこメニュー" over the seal box; the default seal written back at shutdown.
#include "printing/Seal.h"
#include "printing/SlipPrint.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class QPoint;
class QWidget;

namespace ksrapo {

class Prompter;

class SlipSeal : public QObject {
    Q_OBJECT
public:
    // dataRoot: the data root of the run, asked each time (start-up finds it). The menu is a
    // child of menuParent (the main window).
    SlipSeal(std::function<QString()> dataRoot, Prompter* prompter, QWidget* menuParent);

    SealState& state() { return *m_state; }
    const SealState& state() const { return *m_state; }
    QMenu* menu() const { return m_menu; }

    // LoadSeal for the supplier name. False when a seal file was found that is no picture
    // (the search still went on to the next seal).
    bool load(const QString& supplierName);
    // The seal menu at a screen position; nothing while no seal is shown. Returns whether it opened.
    bool openMenu(const QPoint& globalPos);
    // The default seal (ラポタ_Data/!.bmp) written back; a failure is reported.
    void writeBackDefault();
    // What the slip print stamps.
    std::optional<SealStamp> stamp() const { return slipSealStamp(*m_state); }

private:
    std::function<QString()> m_dataRoot;
    Prompter* m_prompter = nullptr;
    SealState* m_state = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace ksrapo
