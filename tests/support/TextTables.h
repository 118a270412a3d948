#pragma once
// A table of texts for a function of one text: each input with the output it must give.
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace ksrapo::test {

struct TextCase {
    QString in;
    QString out;
};

inline void expectAll(QString (*f)(const QString&), std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(f(c.in), c.out) << "input: " << c.in.toStdString();
}

} // namespace ksrapo::test
