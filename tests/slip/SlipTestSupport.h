#pragma once
// A slip with a scripted prompter and small helpers to type into it.
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ksrapo::test {

// Records the (field, index) pairs of one of the document's notifications.
struct FieldSignals {
    QList<SlipFieldRef> seen;
    QMetaObject::Connection connection;
    template <typename Signal> FieldSignals(SlipDocument& doc, Signal signal)
    {
        connection = QObject::connect(&doc, signal, [this](SlipField f, int i) { seen.append(SlipFieldRef{f, i}); });
    }
    ~FieldSignals() { QObject::disconnect(connection); }
    FieldSignals(const FieldSignals&) = delete;
    FieldSignals& operator=(const FieldSignals&) = delete;
    qsizetype count() const { return seen.size(); }
    bool contains(SlipField f) const
    {
        for (const SlipFieldRef& r : seen)
            if (r.field == f)
                return true;
        return false;
    }
};

struct SlipFixture : ::testing::Test {
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};

    using F = SlipField;

    void type(F f, int i, const QString& v) { doc.setText(f, i, v); }
    void type(F f, const QString& v) { doc.setText(f, 0, v); }
    // An amount typed straight into TextKingaku: the change, then the key release.
    void typeAmount(int i, const QString& v)
    {
        doc.setText(F::TextKingaku, i, v);
        doc.kingakuKeyReleased(i);
    }
    QStringList row(int r) const
    {
        return {doc.text(F::LabelShoukei, r), doc.text(F::LabelZeikin, r), doc.text(F::LabelGoukei, r)};
    }
    QStringList promptTexts() const
    {
        QStringList t;
        for (const Prompt& p : prompter.prompts())
            t << p.text;
        return t;
    }
};

} // namespace ksrapo::test
