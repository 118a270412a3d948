#pragma once
// The main window as the program composes it (app/main.cpp): the window, then its features.
// Only the window's tests use it (they link the shell).
#include "shell/Features.h"
#include "shell/Form1.h"

namespace ksrapo::test {

class ProgramWindow : public Form1 {
public:
    explicit ProgramWindow(StartupContext& context) : Form1(context), m_features(*this) {}

private:
    Features m_features;
};

} // namespace ksrapo::test
