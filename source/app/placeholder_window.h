#pragma once

#include <memory>

class QMainWindow;

// The empty main window shown until the real main workspace exists.
std::unique_ptr<QMainWindow> CreatePlaceholderMainWindow();
