/*
 * Starts a cupsd of the tests' own and reads back what its jobs produce. The constructor checks
 * that the tools exist and builds a temporary tree of configuration, spool, log and output
 * folders. It links the system's server programs into that tree, adding a wrapper cups-pdf backend
 * and a failing one, then points CUPS_SERVER and CUPS_SERVERROOT at the tree, starts cupsd and
 * polls lpstat until it answers. addQueue, addFailingQueue and tool drive the server through its
 * command-line tools, and the job readers scan the spool and the output folder. The destructor
 * stops cupsd and, once the tools were found, sets both variables back from the saved copies or
 * unsets them.
 */
#include "support/PrivateCups.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ksrapo::test {

namespace {

const QString kSystemServerBin = QStringLiteral("/usr/lib/cups");
const QString kCupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// Binding port 0 on the loopback address lets the kernel pick an unused port, which getsockname
// reads back before the socket is closed; any failure gives 0, which the constructor treats as no
// port.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// The file is truncated first; permissions are applied only when some are given, and the result is
// false only when opening or writing fails.
bool writeText(const QString& path, const QString& text, QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(text.toUtf8()) >= 0;
    f.close();
    if (permissions)
        QFile::setPermissions(path, permissions);
    return ok;
}

// Owner rwx, group and others r-x, so the filters running as the lp user can enter and read the
// folders.
constexpr QFileDevice::Permissions kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther;
// Owner-only rwx on the backend scripts, which CUPS takes as the sign to run a backend as root, as
// the mount in the wrapper needs.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Standard error is merged into the output, so callers see both streams. A run that does not end
// within ms is killed and gives false without touching output; otherwise output is filled and true
// needs a normal exit with code 0.
bool runQuietly(const QString& program, const QStringList& args, QString* output = nullptr, int ms = 15000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QString PrivateCups::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString PrivateCups::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString PrivateCups::outputFolder() const
{
    return path(QStringLiteral("out"));
}

QString PrivateCups::log() const
{
    QFile f(path(QStringLiteral("log/error_log")));
    // Only the last 6000 bytes, enough for a failure message; empty when the log cannot be read.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(6000)) : QString();
}

PrivateCups::PrivateCups()
{
    // The sbin folders are searched by hand because they are often not on a normal user's PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    // Any missing piece leaves m_installed false, so running() is false and the test skips rather
    // than fails.
    if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFileInfo::exists(kCupsPdfBackend) || !QFileInfo::exists(kCupsPdfPpd) ||
        gs.isEmpty()) {
        m_why = QStringLiteral("CUPS with the cups-pdf driver is not installed (cupsd, lpadmin, gs, cups-pdf; "
                               "./run installs cups and printer-driver-cups-pdf)");
        return;
    }
    m_installed = true;
    m_port = freePort();
    if (!m_dir.isValid() || m_port == 0) {
        m_why = QStringLiteral("no temporary folder or no free port for the test's cupsd");
        return;
    }
    const QString root = m_dir.path();
    // The temporary folder is created owner-only, so it is opened up for the lp user.
    QFile::setPermissions(root, kOpen);  // the filters run as the lp user
    // mkpath also creates parents, and "etc/ppd" relies on "etc" being listed first.
    for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out", "bin", "bin/backend"})
        QDir().mkpath(path(QString::fromLatin1(sub)));
    for (const char* sub : {"etc", "cache", "state", "log", "bin", "bin/backend"})
        QFile::setPermissions(path(QString::fromLatin1(sub)), kOpen);
    // The output folder is also writable by everyone, as cups-pdf writes its PDFs there as another
    // user.
    QFile::setPermissions(path(QStringLiteral("out")), kOpen | QFileDevice::WriteGroup | QFileDevice::WriteOther);

    // The programs of the server: the system's, with the cups-pdf backend replaced by one
    // that gives it its configuration from this folder, and a backend that always fails.
    for (const QFileInfo& entry : QDir(kSystemServerBin).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        // The backend folder is built separately below so its cups-pdf entry can be replaced.
        if (entry.fileName() != QLatin1String("backend"))
            QFile::link(entry.absoluteFilePath(), path(QStringLiteral("bin/") + entry.fileName()));
    }
    for (const QFileInfo& entry : QDir(kSystemServerBin + QStringLiteral("/backend")).entryInfoList(QDir::Files)) {
        if (entry.fileName() != QLatin1String("cups-pdf"))
            QFile::link(entry.absoluteFilePath(), path(QStringLiteral("bin/backend/") + entry.fileName()));
    }
    // A mount namespace in which a folder can be mounted (needs root, and a container that lets it).
    const bool namespaces = QFileInfo(QStringLiteral("/etc/cups")).isDir() &&
                            runQuietly(QStringLiteral("unshare"),
                                       {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("mount --bind \"$0\" \"$0\""), path(QStringLiteral("etc"))});
    const QString out = outputFolder();
    // With no arguments CUPS is asking a backend which devices it offers, so that query is handed
    // to the real cups-pdf unchanged.
    QString backend = QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && exec %1\n").arg(kCupsPdfBackend);
    if (namespaces) {
        // cups-pdf reads /etc/cups/cups-pdf.conf: here that is this server's ServerRoot.
        backend += QStringLiteral("exec unshare --mount sh -c 'mount --bind \"$0\" /etc/cups && exec %1 \"$@\"' "
                                  "\"$CUPS_SERVERROOT\" \"$@\"\n")
                       .arg(kCupsPdfBackend);
    } else {
        // No mount namespace here: the same conversion of the job's PostScript into a PDF.
        backend += QStringLiteral("f=\"${6:--}\"\nexec %1 -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite "
                                  "-sOutputFile=\"%2/job_$1.pdf\" \"$f\" >&2\n")
                       .arg(gs, out);
    }
    writeText(path(QStringLiteral("bin/backend/cups-pdf")), backend, kOwnerOnly);
    // Answers the device query with nothing, otherwise drains the job, reports an error and exits
    // 1, so a queue with the abort-job policy aborts each job.
    writeText(path(QStringLiteral("bin/backend/fail")),
              QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat >/dev/null\n"
                             "echo 'ERROR: Paper jam' >&2\nexit 1\n"),
              kOwnerOnly);

    // Out and AnonDirName both name the output folder, so PDFs land there whichever user sent the
    // job.
    writeText(path(QStringLiteral("etc/cups-pdf.conf")),
              QStringLiteral("Out %1\nAnonDirName %1\nSpool %2\nLog %3\nUserUMask 0000\nTitlePref 0\n")
                  .arg(out, path(QStringLiteral("spool/cups-pdf")), path(QStringLiteral("log"))));
    // The server listens only on its own loopback port, and neither the location nor the default
    // policy asks for authentication.
    writeText(path(QStringLiteral("etc/cupsd.conf")),
              QStringLiteral("LogLevel info\nListen 127.0.0.1:%1\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
                             "DirtyCleanInterval 0\nJobRetryLimit 0\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(m_port));
    // Every path the server uses lies in the temporary tree; ServerBin is the linked bin folder,
    // so cupsd runs the wrapper backends.
    writeText(path(QStringLiteral("etc/cups-files.conf")),
              QStringLiteral("ServerRoot %1\nServerBin %2\nRequestRoot %3\nTempDir %4\nCacheDir %5\nStateDir %6\n"
                             "ErrorLog %7/error_log\nAccessLog %7/access_log\nPageLog %7/page_log\n")
                  .arg(path(QStringLiteral("etc")), path(QStringLiteral("bin")), path(QStringLiteral("spool")),
                       path(QStringLiteral("spool/tmp")), path(QStringLiteral("cache")), path(QStringLiteral("state")),
                       path(QStringLiteral("log"))));

    // The previous values are kept before being overridden so the destructor can put them back.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_savedServer = qgetenv("CUPS_SERVER");
    m_hadRoot = qEnvironmentVariableIsSet("CUPS_SERVERROOT");
    m_savedRoot = qgetenv("CUPS_SERVERROOT");
    // Set in the environment, they reach the tools and programs this process starts as well.
    qputenv("CUPS_SERVER", server().toUtf8());
    qputenv("CUPS_SERVERROOT", path(QStringLiteral("etc")).toUtf8());

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so QProcess owns it and the destructor can stop it.
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("etc/cupsd.conf")),
                           QStringLiteral("-s"), path(QStringLiteral("etc/cups-files.conf"))});
    if (!m_cupsd->waitForStarted(5000)) {
        m_why = QStringLiteral("cupsd did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls up to 10 s, each lpstat allowed 3 s, and gives up early once cupsd has exited. On
    // failure m_installed stays true, so the test fails with cupsd's output and the log tail in
    // why().
    while (clock.elapsed() < 10000) {
        QString status;
        if (runQuietly(QStringLiteral("lpstat"), {QStringLiteral("-h"), server(), QStringLiteral("-r")}, &status, 3000) &&
            status.contains(QLatin1String("is running"))) {
            m_running = true;
            return;
        }
        if (m_cupsd->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_why = QStringLiteral("the test's cupsd did not answer: ") + QString::fromUtf8(m_cupsd->readAll()) + log();
}

PrivateCups::~PrivateCups()
{
    // terminate gives cupsd 5 s to shut down before kill.
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(5000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(2000);
        }
    }
    if (m_installed) {
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_savedServer);
        else
            qunsetenv("CUPS_SERVER");
        if (m_hadRoot)
            qputenv("CUPS_SERVERROOT", m_savedRoot);
        else
            qunsetenv("CUPS_SERVERROOT");
    }
}

bool PrivateCups::tool(const QString& program, const QStringList& args, QString* output)
{
    // -h comes before the caller's arguments, so the tool talks to this server whatever the
    // environment says.
    return runQuietly(program, QStringList{QStringLiteral("-h"), server()} + args, output);
}

bool PrivateCups::addQueue(const QString& name, double left, double top, double right, double bottom)
{
    QString ppd = kCupsPdfPpd;
    // The system PPD is used as it is unless some margin is above zero.
    if (left > 0 || top > 0 || right > 0 || bottom > 0) {
        // The A4 printable area in points from the lower-left corner of the paper.
        QFile source(kCupsPdfPpd);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromLatin1(source.readAll());
        // ImageableArea lists lower-left x and y, then upper-right x and y, in points on the 595
        // by 842 A4 page. Margins 10, 15, 10, 20 mm give "28.35 56.69 566.65 799.48".
        const auto pt = [](double mm) { return mm * 72.0 / 25.4; };
        const QString area = QStringLiteral("*ImageableArea A4/A4: \"%1 %2 %3 %4\"")
                                 .arg(pt(left), 0, 'f', 2)
                                 .arg(pt(bottom), 0, 'f', 2)
                                 .arg(595 - pt(right), 0, 'f', 2)
                                 .arg(842 - pt(top), 0, 'f', 2);
        text.replace(QRegularExpression(QStringLiteral("\\*ImageableArea A4/A4: \"[^\"]*\"")), area);
        // The edited PPD is written beside the server's files under the queue's name.
        ppd = path(name + QStringLiteral(".ppd"));
        if (!writeText(ppd, text))
            return false;
    }
    // -E enables the queue and lets it accept jobs; cups-pdf:/ selects the wrapper backend in the
    // private bin folder.
    return tool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                 QStringLiteral("-P"), ppd});
}

bool PrivateCups::addFailingQueue(const QString& name)
{
    return tool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("fail:/"),
                 QStringLiteral("-P"), kCupsPdfPpd, QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
}

QString PrivateCups::waitForJobPdf(int job, int ms) const
{
    // The name must start with job_N or follow a hyphen: for job 7, "job_7.pdf" and "a-job_7.pdf"
    // match but "job_17.pdf" does not.
    const QRegularExpression name(QStringLiteral("(^|-)job_%1\\.pdf$").arg(job));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // Every subfolder of the output folder is searched, rescanning every 100 ms until ms runs
        // out.
        QDirIterator it(outputFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!name.match(QFileInfo(file).fileName()).hasMatch())
                continue;
            QFile f(file);
            // Complete once it ends with the PDF's end-of-file marker.
            if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF"))
                return file;
        }
        QThread::msleep(100);
    }
    return {};
}

int PrivateCups::lastJob() const
{
    int last = 0;
    // Control files are "c" followed by at least five digits; c00012 counts as job 12, and the
    // highest number found wins.
    static const QRegularExpression control(QStringLiteral("^c(\\d{5,})$"));
    for (const QString& name : QDir(path(QStringLiteral("spool"))).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = control.match(name);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    return last;
}

QByteArray PrivateCups::jobRecord(int job) const
{
    // The job's control file in the spool, written as soon as the job changes.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        // The name is zero-padded to five digits to match the spool's naming, so job 12 reads
        // spool/c00012.
        QFile f(path(QStringLiteral("spool/c%1").arg(job, 5, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // A file that exists but does not yet hold the name attribute is read again until 5 s
            // pass; then the result is empty.
            if (bytes.contains("job-name"))
                return bytes;
        }
        QThread::msleep(100);
    }
    return {};
}

QString PrivateCups::jobName(int job) const
{
    // In the record: "job-name", the length of the value (two bytes), the value.
    const QByteArray bytes = jobRecord(job);
    const qsizetype at = bytes.indexOf("job-name");
    // Ten bytes are needed for the eight-byte attribute name and its two-byte length.
    if (at < 0 || at + 10 > bytes.size())
        return {};
    // Big-endian: bytes 0x00 0x05 give a length of 5. A length past the end of the record yields
    // only the bytes that remain.
    const int length = (uchar(bytes.at(at + 8)) << 8) | uchar(bytes.at(at + 9));
    return QString::fromUtf8(bytes.mid(at + 10, length));
}

int PrivateCups::pdfPages(const QString& file)
{
    // pdfinfo (poppler, which the CUPS filters bring along) reads every form of PDF; the
    // page objects are counted where it is missing.
    QString info;
    if (runQuietly(QStringLiteral("pdfinfo"), {file}, &info)) {
        // The line "Pages: N" of pdfinfo's report is taken; without that line the file is counted
        // by hand below.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    // A file without the PDF header counts as no PDF at all.
    if (!bytes.startsWith("%PDF"))
        return 0;
    // The lookahead rejects /Pages and longer names, so only single page objects count; Latin-1
    // keeps one character per byte.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int pages = 0;
    auto it = page.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    return pages;
}

} // namespace ksrapo::test
