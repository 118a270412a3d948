/*
 * Supplies the fixed caption and home-page texts and the icon names the command-line tool writes.
 * It builds the two convenience dialogues as Prompt values passed to the virtual ask. The scripted
 * prompter records each prompt before answering from its queue, so prompts answered by default are
 * still recorded.
 */
#include "Prompter.h"


namespace ksrapo {

QString makerHomePage()
{
    return QStringLiteral("https://www.kobalu.com/");
}

QString mainCaption()
{
    return QStringLiteral("ラポタ[Kobaluアプリ]");
}

QString promptIconName(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None: return QStringLiteral("none");
    case PromptIcon::Information: return QStringLiteral("information");
    case PromptIcon::Exclamation: return QStringLiteral("exclamation");
    case PromptIcon::Critical: return QStringLiteral("critical");
    case PromptIcon::Question: return QStringLiteral("question");
    }
    // This is reached only for a value outside the enumeration, which then reads as none.
    return QStringLiteral("none");
}

void Prompter::inform(const QString& text, PromptIcon icon, const QString& title)
{
    ask(Prompt{text, title.isEmpty() ? mainCaption() : title, PromptButtons::Ok, icon, PromptAnswer::Ok});
}

bool Prompter::askYesNo(const QString& text, const QString& title, PromptIcon icon, PromptAnswer defaultAnswer)
{
    return ask(Prompt{text, title.isEmpty() ? mainCaption() : title, PromptButtons::YesNo, icon, defaultAnswer})
        == PromptAnswer::Yes;
}

PromptAnswer ScriptedPrompter::ask(const Prompt& p)
{
    m_prompts.append(p);
    if (m_answers.empty())
        return p.defaultAnswer;
    PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

} // namespace ksrapo
