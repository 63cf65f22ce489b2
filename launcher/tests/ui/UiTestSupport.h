/*
 * Helpers for UI tests: they build paths to test discs under the build's test data folder, load a
 * disc into a project, write files, and answer a modal dialog that would otherwise block the test.
 */
#pragma once

#include "project/AutoRunActions.h"
#include "project/WizardProject.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace lumora::test {

inline std::string FixtureDisc(const char* name) {
    return std::string(LUMORA_TEST_DATA_DIR) + "/ui/" + name;
}

inline std::string ExampleDisc() {
    return std::string(LUMORA_TEST_DATA_DIR) + "/../../example-disc";
}

inline std::unique_ptr<TAutoRunProject> LoadDisc(const std::string& folder) {
    RegisterLauncherActionTypes();
    auto project = std::make_unique<TAutoRunProject>();
    project->SetBaseFolder(QDir(QString::fromStdString(folder)).absolutePath().toStdString());
    project->Load();
    return project;
}

inline void WriteFile(const QString& path, const std::string& text) {
    // Binary mode writes the text byte for byte, without newline translation.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << text;
}

// Answers the next modal window: answer gets it once it is shown.
inline void AnswerNextModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            // The timer stops and schedules its own deletion before answer runs, so a modal loop
            // started by answer cannot make it fire again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

} // namespace lumora::test
