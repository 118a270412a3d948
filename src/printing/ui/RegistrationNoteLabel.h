#pragma once
// The note on the registration number of the supplier block, shown on the slip page between
// the header and the supplier lines: a check digit that is not a corporate number's, a wrong
// number of digits, a missing T (registrationNote). The same words become the tool tip of the
// supplier lines. The note is part of the window only; the print draws from the slip, never
// from this label. It follows every change of Text1(5) … Text1(10) without any file access.
#include <QLabel>
#include <functional>

namespace ksrapo {

class SlipDocument;

// What the note needs of the slip page it lies on.
struct RegistrationNotePage {
    QWidget* page = nullptr;
    std::function<double()> pixelsPerMm;
    std::function<int(double mm)> px;                  // pixels for millimetres
    std::function<double()> titleUnderlineRightMm;     // where the title's underline ends
    std::function<QWidget*(int index)> supplierLine;   // Text1(index), 5 … 10
};

class RegistrationNoteLabel : public QLabel {
    Q_OBJECT
public:
    RegistrationNoteLabel(SlipDocument& doc, RegistrationNotePage page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    SlipDocument& m_doc;
    RegistrationNotePage m_page;
};

} // namespace ksrapo
