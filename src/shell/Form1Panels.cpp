/*
 * Builds the panels that lie over the slip page on the desk (open, settings, closing totals,
 * supplier and the continuous-print bar) and wires their signals, and the page's, to the window.
 * In every panel and on the page a released picture button goes to dispatch and a hover over the
 * bare background goes to hideHighlight. Button hovers go to HighlightButton, except on the open
 * panel, which keeps its own highlight number. The panels start hidden or at fixed sizes here.
 * enterContinuousPrintMode uses m_continuousBar, so buildPanels must run first.
 */
#include "shell/Form1.h"

#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "shell/Toolbar.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/ui/OpenPanel.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// The panels that lie over the slip page and the page's own connections to the window.

namespace ksrapo {

using F = SlipField;

void Form1::buildPanels()
{
    m_openPanel = new OpenPanel(*m_files, m_desk);
    m_openPanel->setObjectName(QStringLiteral("Picture2"));
    m_openPanel->hide();
    connect(m_openPanel, &OpenPanel::pictureButtonReleased, this, &Form1::dispatch);
    // The hovered button's number is ignored: the open panel counts as highlight 1 as a whole, so
    // an older highlight from elsewhere is cleared only when the pointer first comes in.
    connect(m_openPanel, &OpenPanel::pictureButtonHovered, this, [this](int) {
        if (m_highlight != 1)
            hideHighlight();
        m_highlight = 1;
    });
    connect(m_openPanel, &OpenPanel::backgroundHovered, this, &Form1::hideHighlight);
    // An open request runs the same path as a click on the open panel's open button.
    connect(m_openPanel, &OpenPanel::openRequested, this, [this] { dispatch(OpenPanel::kOpenButton, 1, 0); });
    connect(m_openPanel, &OpenPanel::copyAsNewRequested, this, [this] {
        // The question about unsaved work comes only when a list entry is selected; a refusal
        // leaves the panel open and the slip untouched.
        if (m_files->list().hasSelection() && !mayLeaveSlip())
            return;
        // With no entry selected nothing is copied, and the panel stays open.
        if (m_files->copyAsNew(today()) == OpenOutcome::NoSelection)
            return;
        hideOpenPanel();
        m_page->focusField(F::TextDay);
    });

    m_settingsPanel = new SettingsPanel(*m_doc, m_settings.slip(), m_desk);
    m_settingsPanel->hide();
    connect(m_settingsPanel, &SettingsPanel::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_settingsPanel, &SettingsPanel::pictureButtonHovered, this, &Form1::HighlightButton);
    connect(m_settingsPanel, &SettingsPanel::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_settingsPanel, &SettingsPanel::chooseRuledLineColourRequested, this, &Form1::chooseRuledLineColour);
    // Each titled panel gets its own object names, caption and button numbers, and all three share
    // one highlight colour.
    m_closingPanel = new TitledPanel(QStringLiteral("PictureGD0"), QStringLiteral("LabelVVer3"), QStringLiteral("　合計　計算"), 3,
                                     0x80FFFF, {22, 23, 24, 25}, TitledPanel::ButtonPlace::BottomRow, m_desk);
    m_supplierPanel = new TitledPanel(QStringLiteral("PictureS"), QStringLiteral("LabelVVer5"), QStringLiteral("　納品元情報"), 5,
                                      0x80FFFF, {31}, TitledPanel::ButtonPlace::TitleBand, m_desk);
    m_continuousBar = new TitledPanel(QStringLiteral("PictureComR0"), QStringLiteral("LabelVVer4"),
                                      QStringLiteral("　連続印刷（伝票内容同一）"), 4, 0x80FFFF, {30},
                                      TitledPanel::ButtonPlace::Right, m_desk);
    // The bar stays hidden until enterContinuousPrintMode sizes it and shows it.
    m_continuousBar->hide();
    for (TitledPanel* panel : {m_closingPanel, m_supplierPanel, m_continuousBar}) {
        connect(panel, &TitledPanel::pictureButtonReleased, this, &Form1::dispatch);
        connect(panel, &TitledPanel::pictureButtonHovered, this, &Form1::HighlightButton);
        connect(panel, &TitledPanel::backgroundHovered, this, &Form1::hideHighlight);
    }
    // Only these two panels get a fixed size here; the bar's size follows the desk and the toolbar
    // each time it is shown.
    m_closingPanel->resize(520, 430);
    m_supplierPanel->resize(320, 350);
}

void Form1::enterContinuousPrintMode(const QString& coverText)
{
    // The mode flag is set before the other panels are hidden and the cover is shown.
    m_continuousMode = true;
    hideSettingsPanel();
    hideOpenPanel();
    m_page->showContinuousPrintCover(coverText);
    // The bar covers the top strip of the desk, as tall as the toolbar, and is raised above the
    // page's cover.
    m_continuousBar->setGeometry(0, 0, m_desk->width(), m_toolbar->height());
    m_continuousBar->show();
    m_continuousBar->raise();
}

void Form1::connectPage()
{
    connect(m_page, &SlipPage::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_page, &SlipPage::pictureButtonHovered, this, &Form1::HighlightButton);
    connect(m_page, &SlipPage::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_page, &SlipPage::nextSlipNoRequested, this, &Form1::nextSlipNo);
    connect(m_page, &SlipPage::dateEntered, this, &Form1::hideSettingsPanel);
    connect(m_page, &SlipPage::supplierProfileRequested, this, &Form1::supplierProfileClicked);
    connect(m_page, &SlipPage::supplierProfileHovered, this, &Form1::highlightSupplierButton);
    connect(m_page, &SlipPage::wheelTurned, this, &Form1::MouseWheel);
    connect(m_page, &SlipPage::fieldFocused, this, &Form1::ensureFieldVisible);
}

} // namespace ksrapo
