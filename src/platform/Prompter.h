#pragma once
// Every question or message the program shows goes through a Prompter, so that each
// dialogue (text, title, buttons, icon, default) can be asserted in tests and answered
// by scripts (ksrapo-cli answers every question with its default button).
#include <QList>
#include <QString>
#include <deque>

namespace ksrapo {

enum class PromptIcon { None, Information, Exclamation, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct Prompt {
    QString text;
    QString title;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
};

// The caption of the main window, the title of most message boxes.
QString mainCaption();
// The maker's home page, offered wherever something of the family is missing.
QString makerHomePage();

// Lower-case name of an icon as the command-line tool writes it ("exclamation" …).
QString promptIconName(PromptIcon icon);

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const Prompt& prompt) = 0;

    // Conveniences for the common shapes; the title defaults to the main caption.
    void inform(const QString& text, PromptIcon icon = PromptIcon::Information, const QString& title = {});
    void warn(const QString& text, const QString& title = {}) { inform(text, PromptIcon::Exclamation, title); }
    bool askYesNo(const QString& text, const QString& title = {}, PromptIcon icon = PromptIcon::Question,
                  PromptAnswer defaultAnswer = PromptAnswer::Yes);
};

// Records every prompt and answers from a queue; an empty queue answers the default.
class ScriptedPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt& prompt) override;
    void queue(PromptAnswer a) { m_answers.push_back(a); }
    const QList<Prompt>& prompts() const { return m_prompts; }
    void clear() { m_prompts.clear(); m_answers.clear(); }

private:
    QList<Prompt> m_prompts;
    std::deque<PromptAnswer> m_answers;
};

} // namespace ksrapo
