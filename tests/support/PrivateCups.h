#pragma once
// A CUPS server of the tests' own: cupsd started in the foreground on a free port of
// 127.0.0.1 with every folder (configuration, spool, cache, state, logs) in a temporary
// folder, and printer queues whose jobs come back as PDF files (the cups-pdf backend with its
// configuration in that folder). The machine's own cupsd and /etc/cups are never touched:
// the server listens on its own port, and cups-pdf, which reads its configuration from a fixed
// /etc/cups, runs in a mount namespace of its own where the private folder stands there (where
// the system allows no namespace, the backend makes the PDF with Ghostscript the same way).
//
// While it lives, CUPS_SERVER (and CUPS_SERVERROOT, where the client keeps saved printer
// options when run as root) point at it, for this process and the programs it starts.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace ksrapo::test {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // False, with why() for GTEST_SKIP, when cupsd or the cups-pdf driver is not installed;
    // a server that is installed but does not start is a failure (why() says what happened).
    bool running() const { return m_running; }
    bool installed() const { return m_installed; }
    QString why() const { return m_why; }
    QString server() const;  // 127.0.0.1:PORT

    // A queue printing into PDF files (cups-pdf's PPD); with margins, a copy of that PPD whose
    // A4 printable area leaves the margins (millimetres) unprinted. "fail" as backend gives a
    // queue whose every job CUPS aborts.
    bool addQueue(const QString& name, double left = 0, double top = 0, double right = 0, double bottom = 0);
    bool addFailingQueue(const QString& name);
    // Runs a CUPS command-line tool (lpadmin, cupsreject, cupsdisable, cancel …) on this server.
    bool tool(const QString& program, const QStringList& args, QString* output = nullptr);

    // The PDF that job came out as, waited for up to ms ("" when none came).
    QString waitForJobPdf(int job, int ms = 15000) const;
    // The number of the job made last on this server (0 before the first).
    int lastJob() const;
    // The name of a job, from the server's own record of it (its IPP attributes).
    QString jobName(int job) const;
    QByteArray jobRecord(int job) const;
    QString outputFolder() const;
    QString log() const;  // the server's error log, for a failure's explanation

    // The number of pages of a PDF file (0 when it is none).
    static int pdfPages(const QString& path);

private:
    QString path(const QString& name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    int m_port = 0;
    bool m_installed = false;
    bool m_running = false;
    QString m_why;
    QByteArray m_savedServer, m_savedRoot;
    bool m_hadServer = false, m_hadRoot = false;
};

} // namespace ksrapo::test
