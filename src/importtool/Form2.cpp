/*
 * Builds the 説明書 dialog: one read-only plain-text view holding importManualText(), unwrapped, with
 * both scroll bars always shown and no margins so it fills the client area. The dialog opens at
 * preferredSize(), and Form1 may resize and move it afterwards.
 */
#include "importtool/Form2.h"

#include "importtool/core/Manual.h"
#include "platform/Fonts.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ksrapo::rapotool {

namespace {
constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
}

Form2::Form2(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("説明書"));
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFont(fonts::formFont(fonts::msGothic(), 9));
    m_text->setPlainText(importManualText());
    // The text takes the whole client area at any size from 300 by 300 twips up.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // 300 twips at 15 a pixel gives a minimum of 20 by 20 pixels; integer division drops any
    // remainder.
    setMinimumSize(300 / kTwipsPerPixel, 300 / kTwipsPerPixel);
    resize(preferredSize());
}

QSize Form2::preferredSize()
{
    return {760, 560};
}

} // namespace ksrapo::rapotool
