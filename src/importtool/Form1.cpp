#include "importtool/Form1.h"

#include "importtool/CsvPathEdit.h"
#include "importtool/Form2.h"
#include "platform/ui/QtPrompter.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ksrapo::rapotool {

namespace {
// 4680 × 3090 twips at 15 twips a pixel.
constexpr int kWidth = 312;
constexpr int kHeight = 206;
}

Form1::Form1(Prompter& prompter, const QString& registerFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_form(prompter, registerFolder),
      m_text2(new QLineEdit(this)),
      m_text1(new CsvPathEdit(this)),
      m_status(new QLabel(this)),
      m_command1(new QPushButton(QStringLiteral("インポート"), this)),
      m_command2(new QPushButton(QStringLiteral("説明書"), this))
{
    setWindowTitle(importToolCaption());
    // The tool's messages open over its own window, never in the middle of the screen (where
    // the main program's window usually is) when no window happens to be active.
    if (auto* boxes = dynamic_cast<QtPrompter*>(&prompter))
        boxes->setOwner(this);
    auto* label1 = new QLabel(QStringLiteral("登録商品データフォルダ："), this);
    label1->setObjectName(QStringLiteral("Label1_1"));
    auto* label0 = new QLabel(QStringLiteral("インポート元CSVファイル："), this);
    label0->setObjectName(QStringLiteral("Label1_0"));

    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setReadOnly(true);
    m_text2->setText(QDir::toNativeSeparators(registerFolder));
    m_text2->setCursorPosition(0);
    QPalette grey = m_text2->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_text2->setPalette(grey);

    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #c00000;"));

    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setPlaceholderText(QStringLiteral("ここにCSVファイルをドラッグ＆ドロップ"));
    connect(m_text1, &QLineEdit::textChanged, this, [this](const QString& text) { m_form.setCsvPath(text); });
    connect(m_text1, &CsvPathEdit::filesDropped, this, &Form1::dropFiles);

    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command1->setAutoDefault(false);
    m_command2->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &Form1::importCsv);
    connect(m_command2, &QPushButton::clicked, this, &Form1::showManual);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(3);
    layout->addWidget(label1);
    layout->addWidget(m_text2);
    layout->addWidget(m_status);
    layout->addSpacing(4);
    layout->addWidget(label0);
    layout->addWidget(m_text1);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_command1, 1);
    buttons->addWidget(m_command2, 1);
    layout->addLayout(buttons);
    setFixedSize(kWidth, kHeight);
    showFolderStatus();
}

void Form1::dropFiles(const QStringList& paths)
{
    if (m_form.dropFiles(paths))
        m_text1->setText(m_form.csvPath());
}

void Form1::importCsv()
{
    m_form.importCsv();
    showFolderStatus();
}

void Form1::showManual()
{
    if (!m_manual)
        m_manual = new Form2(this);
    placeManual();
    m_manual->exec();
}

void Form1::placeManual()
{
    // The manual opens beside this window, whole on its screen: its size as far as the screen
    // has room (less the title bar and frame the window manager adds), its title bar never
    // above the screen's top, where it could no longer be moved.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect own = frameGeometry();
    // The frame this window got (title bar and borders); the manual gets the same.
    const int frameW = std::max(0, own.width() - width());
    const int frameH = std::max(0, own.height() - height());
    const QSize wanted = Form2::preferredSize();
    const QSize size(std::max(m_manual->minimumWidth(), std::min(wanted.width(), avail.width() - frameW)),
                     std::max(m_manual->minimumHeight(), std::min(wanted.height(), avail.height() - frameH)));
    m_manual->resize(size);
    const QSize outer(size.width() + frameW, size.height() + frameH);
    QPoint at(own.center().x() - outer.width() / 2, own.center().y() - outer.height() / 2);
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height())));
    m_manual->move(at);
}

void Form1::changeEvent(QEvent* event)
{
    // The main program may have made the register folder while this window waited.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showFolderStatus();
    QWidget::changeEvent(event);
}

void Form1::showFolderStatus()
{
    const bool missing = !registerFolderProblem(m_form.registerFolder()).isEmpty();
    m_status->setText(missing ? registerFolderMissingText() : QString());
    m_status->setVisible(missing);
}

} // namespace ksrapo::rapotool
