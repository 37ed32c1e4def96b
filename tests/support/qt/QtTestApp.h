#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>

// What the window tests share with their main: the QApplication exists for every test.
namespace QtTestApp {

// Serves Qt's events on this thread until the condition holds; false when the bound passed
// first. The bound is only reached by a real hang.
bool ProcessUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds bound = std::chrono::seconds(30));

}  // namespace QtTestApp
