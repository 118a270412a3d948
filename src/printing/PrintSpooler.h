#pragma once
// The print system behind the printer list: which queues there are, what a queue's paper
// lets the printer reach, which options its driver offers, and the submission of a finished
// document with what the print system answers about it.
//
// Every print to a printer is first drawn into a PDF (the program's own PDF of the
// document, positions from the paper corner) and then handed to the queue as that PDF with
// "print-scaling=none", so that the paper shows the page where the PDF and the preview put it.
// A job that the print system refuses, that goes to a queue that is missing or stopped, or
// that it aborts is reported (SpoolResult), never taken as printed.
//
// CupsSpooler is the real one (libcups); systemSpooler() is the one the program uses, and
// tests may put a scripted one in its place (setSystemSpooler).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace ksrapo {

// Options of a job as name=value pairs of the print system ("media", "sides", a driver's own
// keyword …).
using PrintJobOptions = std::map<QString, QString>;

// The part of the paper a printer cannot reach, in millimetres from each edge of the paper
// (portrait). known is false when the queue says nothing about it.
struct PrinterMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool known = false;
};

// One option of a queue's driver, with its choices, for the printer's own options dialog.
struct PrinterOptionChoice {
    QString value;
    QString text;  // as the driver names it
};
struct PrinterOption {
    QString name;      // the option's keyword
    QString text;      // its heading as the driver names it
    QString current;   // the value the queue (or the user's saved choice) has now
    QList<PrinterOptionChoice> choices;
};

struct SpoolResult {
    enum class Status {
        Printed,   // the print system took the job and printed it, or is printing it
        Held,      // the job waits in a stopped queue (it prints when the queue is resumed)
        Refused,   // the queue does not accept jobs
        Missing,   // there is no such queue
        Aborted,   // the print system aborted or cancelled the job
        Failed,    // the print system could not be reached, or the submission broke off
    };
    Status status = Status::Failed;
    int job = 0;     // the job's number, 0 when none was made
    QString reason;  // why it was not printed, in Japanese ("" when printed)
    bool printed() const { return status == Status::Printed; }
};

class PrintSpooler {
public:
    virtual ~PrintSpooler() = default;

    // The queues in the system's order (asked anew at every call) and the default queue.
    virtual QStringList printers() = 0;
    virtual QString defaultPrinter() = 0;

    // Hands the PDF to the queue as a job named jobName and follows it until the print system
    // has printed it, is printing it, holds it or gave it up.
    virtual SpoolResult submit(const QString& queue, const QString& jobName, const QByteArray& pdf,
                               const PrintJobOptions& options) = 0;

    // The margins of A4 paper on the queue with these options (the standard, not the
    // borderless, print).
    virtual PrinterMargins margins(const QString& queue, const PrintJobOptions& options) = 0;

    // The options of the queue's driver (paper, both sides, quality and the driver's own), and
    // the user's saved choices for the queue.
    virtual QList<PrinterOption> options(const QString& queue) = 0;
    // Keeps choices for the queue as the user's own defaults (they then apply to every later
    // print on it, in the program's own file of the data folder). Returns false when they could
    // not be kept.
    virtual bool saveOptions(const QString& queue, const PrintJobOptions& options) = 0;
};

// The CUPS print system: the server of the environment (CUPS_SERVER, the client.conf …).
class CupsSpooler : public PrintSpooler {
public:
    // How long submit follows a job that the queue is printing before it counts as printed.
    explicit CupsSpooler(int followMilliseconds = 8000) : m_followMs(followMilliseconds) {}

    QStringList printers() override;
    QString defaultPrinter() override;
    SpoolResult submit(const QString& queue, const QString& jobName, const QByteArray& pdf,
                       const PrintJobOptions& options) override;
    PrinterMargins margins(const QString& queue, const PrintJobOptions& options) override;
    QList<PrinterOption> options(const QString& queue) override;
    bool saveOptions(const QString& queue, const PrintJobOptions& options) override;

private:
    int m_followMs;
};

// The spooler of the program (CUPS unless a test set another); setSystemSpooler(nullptr)
// goes back to CUPS.
PrintSpooler& systemSpooler();
void setSystemSpooler(PrintSpooler* spooler);

// The options every job gets unless the user chose otherwise: A4, no scaling.
PrintJobOptions defaultJobOptions();

// "印刷できませんでした", the target and the reason, one per line.
QString spoolFailedText(const QString& queue, const SpoolResult& result);

} // namespace ksrapo
