#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace lumora {

class TAppIniFormFont;
class TContextHelpEx;
class TNewLocalizer;

// Base of the launcher's windows: a form font, context help and a localizer whose walk
// translates the window's texts when its language changes.
class TMyGenericForm : public QWidget {
    Q_OBJECT

  public:
    // languageFolder: where the localizer finds the language files (the program's folder).
    explicit TMyGenericForm(const std::string& languageFolder, QWidget* parent = nullptr);
    ~TMyGenericForm() override;

    TAppIniFormFont& FormFont() const { return *formFont_; }
    TContextHelpEx& ContextHelp() const { return *contextHelp_; }
    TNewLocalizer& Localizer() const { return *localizer_; }

  protected:
    // Runs the components' "loaded" steps once the window's controls exist.
    void LoadComponents();

  private:
    TAppIniFormFont* formFont_;
    TContextHelpEx* contextHelp_;
    std::unique_ptr<TNewLocalizer> localizer_;
};

} // namespace lumora
