/*
 * Wires up each launcher window's form font, context help and localizer; the localizer's handler
 * translates the window itself. Derived windows call LoadComponents once their controls are built.
 */
#include "MyGenericForm.h"

#include "FormLocalizer.h"
#include "HelpUtilsEx.h"
#include "SWUtils.h"
#include "support/NewLangUtils.h"

namespace lumora {

TMyGenericForm::TMyGenericForm(const std::string& languageFolder, QWidget* parent)
    : QWidget(parent), formFont_(new TAppIniFormFont(this)), contextHelp_(new TContextHelpEx(this)),
      localizer_(std::make_unique<TNewLocalizer>(languageFolder)) {
    formFont_->setObjectName("AppIniFormFont");
    localizer_->Filter() = {"+Caption", "+Text", "+Hint", "+Lines"};
    localizer_->SetLocalizeHandler(
        [this](TNewLocalizer& localizer) { LocalizeForm(this, localizer); });
}

// Defined here, where TNewLocalizer is a complete type, so the unique_ptr can delete it.
TMyGenericForm::~TMyGenericForm() = default;

void TMyGenericForm::LoadComponents() {
    formFont_->Loaded();
    contextHelp_->Loaded();
    localizer_->Loaded();
}

} // namespace lumora
