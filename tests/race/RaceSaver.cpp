// A copy of the program that only saves, as fast as it can: started twice on one slip-files
// folder by the end-to-end tests, so that two processes contend for the data root's lock
// hundreds of times in a few seconds (one process per save spends most of its time starting).
//
//   race_saver FOLDER WHO COUNT
//
// For i = 1 … COUNT it saves, as a new slip each time and as the window's 保存 does without a
// question, first the slip of customer WHO number i (no other copy has that name), then the
// slip of customer 取り合い number i with item WHO_i (every copy tries that name; a file of
// the name gets the overwrite question, answered with its default いいえ). It prints one line
// per contested name: "i saved" or "i declined", and any other outcome as "i STATUS".
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace ksrapo;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString folder = args[1];
    const QString who = args[2];
    const int count = args[3].toInt();
    ScriptedPrompter prompter;  // no answers queued: every question gets its default button
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, folder);
    QTextStream out(stdout);
    const auto save = [&](const QString& customer, int number, const QString& item) {
        doc.NewSlip();
        doc.setText(SlipField::TextDay, QStringLiteral("2024/04/01"));
        doc.setText(SlipField::TextUserNo, QString::number(number));
        doc.setText(SlipField::Text1, 3, customer);
        doc.setText(SlipField::TextHinmei, 0, item);
        return files.SaveSlip(false).status;
    };
    int failures = 0;
    for (int i = 1; i <= count; ++i) {
        if (save(who, i, QStringLiteral("品%1_%2").arg(who).arg(i)) != SaveSlipResult::Saved)
            ++failures;
        const SaveSlipResult::Status contested = save(QStringLiteral("取り合い"), i, who + u'_' + QString::number(i));
        out << i << ' '
            << (contested == SaveSlipResult::Saved      ? QStringLiteral("saved")
                : contested == SaveSlipResult::Declined ? QStringLiteral("declined")
                                                        : QString::number(int(contested)))
            << '\n';
    }
    out.flush();
    return failures == 0 ? 0 : 1;
}
