#pragma once

#include "project/AutoRunTypes.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace lumora {

class TAppIni;
class TAutoRunItem;
class TAutoRunProject;
class TProjectReader;

// Raised by the project loader; it ends the load and reaches the start-up code.
class EAutoRunError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One thing the launcher does: open a document, a folder, an address, browse the disc or exit.
class TAutoRunAction {
  public:
    TAutoRunAction() = default;
    TAutoRunAction(const TAutoRunAction&) = delete;
    TAutoRunAction& operator=(const TAutoRunAction&) = delete;
    virtual ~TAutoRunAction() = default;

    // A new instance of the same class with the same properties and no owner.
    std::unique_ptr<TAutoRunAction> Clone() const;

    virtual void SaveToIni(TAppIni& ini, const std::string& prefix) const;
    virtual void LoadFromIni(TProjectReader& ini, const std::string& prefix);
    virtual void Execute();
    // True when other is of the same class and every property is equal (strings exactly).
    virtual bool IsSameAs(const TAutoRunAction& other) const;
    virtual int GetImageIndex(int fallback) const;
    virtual std::string GetDisplayText() const;
    // Copies the properties of source when it is of the same class; otherwise does nothing.
    virtual void Assign(const TAutoRunAction& source);

    TAutoRunItem* Owner() const { return owner_; }
    void SetOwner(TAutoRunItem* owner) { owner_ = owner; }
    // The project reached through the owner item, or null for an action without one.
    TAutoRunProject* Project() const;
    // The project's base folder; empty without a project.
    std::string BaseFolder() const;

  protected:
    virtual std::unique_ptr<TAutoRunAction> CreateSameClass() const = 0;

  private:
    TAutoRunItem* owner_ = nullptr;
};

class TAutoRunNoAction : public TAutoRunAction {
  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;
};

class TAutoRunOpenDocumentAction : public TAutoRunAction {
  public:
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string value) { fileName_ = std::move(value); }
    const std::string& Parameters() const { return parameters_; }
    void SetParameters(std::string value) { parameters_ = std::move(value); }
    TAutorunWindowState WindowState() const { return windowState_; }
    void SetWindowState(TAutorunWindowState value) { windowState_ = value; }
    const std::string& Verb() const { return verb_; }
    void SetVerb(std::string value) { verb_ = std::move(value); }

    void SaveToIni(TAppIni& ini, const std::string& prefix) const override;
    void LoadFromIni(TProjectReader& ini, const std::string& prefix) override;
    void Execute() override;
    bool IsSameAs(const TAutoRunAction& other) const override;
    std::string GetDisplayText() const override;
    void Assign(const TAutoRunAction& source) override;

  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;

  private:
    std::string fileName_;
    std::string parameters_;
    TAutorunWindowState windowState_ = TAutorunWindowState::stNormal;
    std::string verb_;
};

class TAutoRunOpenFolderAction : public TAutoRunAction {
  public:
    const std::string& Folder() const { return folder_; }
    void SetFolder(std::string value) { folder_ = std::move(value); }

    void SaveToIni(TAppIni& ini, const std::string& prefix) const override;
    void LoadFromIni(TProjectReader& ini, const std::string& prefix) override;
    void Execute() override;
    bool IsSameAs(const TAutoRunAction& other) const override;
    std::string GetDisplayText() const override;
    void Assign(const TAutoRunAction& source) override;

  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;

  private:
    std::string folder_;
};

class TAutoRunOpenURLAction : public TAutoRunAction {
  public:
    const std::string& URL() const { return url_; }
    void SetURL(std::string value) { url_ = std::move(value); }

    void SaveToIni(TAppIni& ini, const std::string& prefix) const override;
    void LoadFromIni(TProjectReader& ini, const std::string& prefix) override;
    void Execute() override;
    bool IsSameAs(const TAutoRunAction& other) const override;
    std::string GetDisplayText() const override;
    void Assign(const TAutoRunAction& source) override;

  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;

  private:
    std::string url_;
};

class TAutoRunBrowseCDAction : public TAutoRunAction {
  public:
    void Execute() override;
    std::string GetDisplayText() const override;

  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;
};

class TAutoRunExitAction : public TAutoRunAction {
  public:
    // Closes the main window when there is one; a starting item does nothing.
    void Execute() override;
    std::string GetDisplayText() const override;

  protected:
    std::unique_ptr<TAutoRunAction> CreateSameClass() const override;
};

// "[verb] file parameters (state)" as shown for an open command.
std::string DescribeOpenCommand(std::string_view fileName, std::string_view parameters,
                                TAutorunWindowState windowState, std::string_view verb);

// The text a window state adds to a description: "(maximized)", ... or empty for stNormal.
std::string_view WindowStateSuffix(TAutorunWindowState state);

// An action class of the registry: its identity and its virtual constructor.
struct TAutoRunActionClass {
    std::type_index Type;
    std::unique_ptr<TAutoRunAction> (*Create)();
};

template <class T> TAutoRunActionClass AutoRunActionClassOf() {
    return {std::type_index(typeid(T)),
            []() -> std::unique_ptr<TAutoRunAction> { return std::make_unique<T>(); }};
}

// Appends a (type name, class) pair to the process-wide registry.
void RegisterAutoRunAction(std::string_view name, const TAutoRunActionClass& actionClass);
// The class registered under name (letter case ignored); raises EAutoRunError when none is.
TAutoRunActionClass FindAutoRunActionClass(std::string_view name);
// The registered type names, in the order they were registered.
std::vector<std::string> AutoRunActionTypeNames();
// The first name the action's class is registered under; empty when it is not registered.
std::string AutoRunActionTypeName(const TAutoRunAction& action);

// Fills the registry with the launcher's six action types, in their fixed order. Runs once per
// process however often it is called.
void RegisterLauncherActionTypes();

} // namespace lumora
