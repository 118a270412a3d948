/*
 * Two-way binding between a check box, a folder field and ComplianceSettings. User actions write
 * the settings, and the settings' changed signal redraws the widgets through showSettings, so
 * changes made elsewhere show here too.
 */
#include "printing/ui/QualifiedInvoiceOptions.h"

#include "printing/ComplianceSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ksrapo {

QualifiedInvoiceOptions::QualifiedInvoiceOptions(ComplianceSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("QualifiedInvoiceOptions"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 4, 0, 0);
    m_check = new QCheckBox(QStringLiteral("印刷前に適格請求書の記載事項を確認する"), this);
    m_check->setObjectName(QStringLiteral("CheckTekikaku"));
    g->addWidget(m_check, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("PDFを保存するフォルダ"), this), 1, 0, 1, 2);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("TextPdfFolder"));
    m_folder->setPlaceholderText(QStringLiteral("空欄なら保存しません"));
    g->addWidget(m_folder, 2, 0);
    m_choose = new QPushButton(QStringLiteral("参照…"), this);
    m_choose->setObjectName(QStringLiteral("CommandPdfFolder"));
    g->addWidget(m_choose, 2, 1);
    g->setColumnStretch(0, 1);

    // clicked fires only on user clicks, not on setChecked, so showSettings does not write the
    // value back.
    connect(m_check, &QCheckBox::clicked, this, [this](bool on) { m_settings.setCheckBeforePrint(on); });
    // The folder is stored trimmed and with '/' separators.
    connect(m_folder, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_updating)
            m_settings.setArchiveFolder(QDir::fromNativeSeparators(t.trimmed()));
    });
    connect(m_choose, &QPushButton::clicked, this, &QualifiedInvoiceOptions::chooseFolder);
    connect(&m_settings, &ComplianceSettings::changed, this, &QualifiedInvoiceOptions::showSettings);
    showSettings();
}

void QualifiedInvoiceOptions::chooseFolder()
{
    // Without a chooser the button does nothing. An empty answer, such as a cancelled chooser,
    // keeps the current folder.
    if (!m_chooser)
        return;
    const QString chosen = m_chooser(m_settings.archiveFolder());
    if (!chosen.isEmpty())
        m_settings.setArchiveFolder(QDir::fromNativeSeparators(chosen));
}

void QualifiedInvoiceOptions::showSettings()
{
    m_updating = true;
    m_check->setChecked(m_settings.checkBeforePrint());
    const QString shown = QDir::toNativeSeparators(m_settings.archiveFolder());
    // The field is compared after trimming and normalising separators. Text that already means the
    // stored folder, such as the folder with extra spaces around it, therefore stays as the user
    // typed it.
    if (QDir::fromNativeSeparators(m_folder->text().trimmed()) != m_settings.archiveFolder())
        m_folder->setText(shown);
    m_updating = false;
}

} // namespace ksrapo
