#pragma once
// The note on the registration number of the supplier block, shown on the slip page between
// the header and the supplier lines: a check digit that is not a corporate number's, a wrong
// number of digits, a missing T (registrationNote). The same words become the tool tip of the
// supplier lines. The note is part of the window only; the print draws from the slip, never
// from this label. It follows every change of Text1(5) … Text1(10) without any file access.
#include <QLabel>

namespace ksrapo {

class SlipDocument;
class SlipPage;

class RegistrationNoteLabel : public QLabel {
    Q_OBJECT
public:
    RegistrationNoteLabel(SlipDocument& doc, SlipPage* page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    SlipDocument& m_doc;
    SlipPage* m_page;
};

} // namespace ksrapo
