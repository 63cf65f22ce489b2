/*
 * Fills the texts of a form and its named descendants from the localizer's language file, under a
 * section named after the form and keys built from the chain of object names leading to each
 * object. LocalizeForm works out the layout direction, sets up a TWalk, translates the form itself
 * and lets Visit recurse through the object tree. For each object, Translate asks FilterProperties
 * which entries apply to its name, keeps those HasProperty accepts for its Qt type and writes each
 * non-empty text through SetProperty.
 */
#include "FormLocalizer.h"

#include "support/NewLangUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <string>
#include <vector>

namespace lumora {

namespace {

constexpr const char* kActionProperty = "lumoraAction";
constexpr const char* kFrameProperty = "lumoraFrame";

// Only the four names Caption, Hint, Text and Lines can apply; any other head returns false and
// its entry is skipped. The form passes Caption whatever its type, since its caption becomes the
// window title.
bool HasProperty(QObject* object, const QString& name, bool isForm) {
    if (name == "Caption")
        return isForm || qobject_cast<QAbstractButton*>(object) || qobject_cast<QLabel*>(object) ||
               qobject_cast<QAction*>(object) || qobject_cast<QGroupBox*>(object);
    if (name == "Hint")
        return qobject_cast<QWidget*>(object) || qobject_cast<QAction*>(object);
    if (name == "Text")
        return qobject_cast<QLineEdit*>(object) != nullptr;
    if (name == "Lines")
        return qobject_cast<QPlainTextEdit*>(object) || qobject_cast<QTextEdit*>(object);
    return false;
}

// Tries the same types as HasProperty, so an object accepted there always finds a setter here. For
// Caption the form is checked first, so a form that is also a button or label gets its window
// title set, not its text.
void SetProperty(QObject* object, const QString& name, const QString& text, bool isForm) {
    if (name == "Caption") {
        if (isForm)
            static_cast<QWidget*>(object)->setWindowTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(text);
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(object))
            group->setTitle(text);
    } else if (name == "Hint") {
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->setToolTip(text);
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setToolTip(text);
    } else if (name == "Text") {
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            edit->setText(text);
    } else if (name == "Lines") {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(object))
            plain->setPlainText(text);
        else if (auto* rich = qobject_cast<QTextEdit*>(object))
            rich->setPlainText(text);
    }
}

struct TWalk {
    QWidget* form;
    const TNewLocalizer& localizer;
    std::string section;
    Qt::LayoutDirection direction;

    // The object's own name is chain.back(); for the form that is the section name. Entries of the
    // wrong type, Caption and Hint of a linked widget, and dotted entries are skipped; the rest
    // are read under the section with the key LocalizeKey builds from the whole chain.
    void Translate(QObject* object, const std::vector<std::string>& chain) {
        const bool isForm = object == form;
        // An unset property yields an invalid QVariant whose value<QObject*>() is null, so only
        // widgets given a non-null action through LinkToAction count as linked.
        const bool linked = object->property(kActionProperty).value<QObject*>() != nullptr;
        for (const std::string& entry : FilterProperties(localizer.Filter(), chain.back())) {
            // The head is the part before the first dot, or the whole entry when there is none,
            // since substr(0, npos) takes everything: "A.B" gives "A" and "Caption" stays
            // "Caption".
            const QString head = QString::fromStdString(entry.substr(0, entry.find('.')));
            if (!HasProperty(object, head, isForm))
                continue;
            if (linked && (head == "Caption" || head == "Hint"))
                continue; // translated on the action itself
            if (entry.find('.') != std::string::npos)
                continue; // the launcher's widgets have no nested texts
            const std::string key = LocalizeKey(chain, entry);
            // The empty default makes a missing key and an empty translation alike: both leave the
            // current text untouched.
            const std::string text = localizer.LanguageFile().ReadText(section, key, "");
            if (!text.empty())
                SetProperty(object, head, QString::fromStdString(text), isForm);
        }
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->setLayoutDirection(direction);
    }

    // The chain is taken by value, so each push_back and pop_back pair only touches this call's
    // copy. Unnamed objects of any kind, and named non-widgets other than actions, are passed
    // through: their children are visited with the unchanged chain. Named actions are translated
    // but not descended into.
    void Visit(QObject* object, std::vector<std::string> chain) {
        for (QObject* child : object->children()) {
            const QString name = child->objectName();
            if (name.isEmpty() || child->isWidgetType() == false) {
                if (!name.isEmpty() && qobject_cast<QAction*>(child)) {
                    chain.push_back(name.toStdString());
                    Translate(child, chain);
                    chain.pop_back();
                } else {
                    Visit(child, chain); // unnamed containers are passed through
                }
                continue;
            }
            // With the frame property, a named widget's children are keyed under its name: form F,
            // frame P and button B give the chain F, P, B. Without it, B is keyed as F, B, as
            // though it sat directly on the form.
            chain.push_back(name.toStdString());
            Translate(child, chain);
            if (child->property(kFrameProperty).toBool()) {
                Visit(child, chain);
                chain.pop_back();
            } else {
                chain.pop_back();
                VisitOwnedByForm(child, chain);
            }
        }
    }

    // Children of a plain container belong to the same owner as the container.
    void VisitOwnedByForm(QObject* container, const std::vector<std::string>& chain) {
        Visit(container, chain);
    }
};

} // namespace

void LinkToAction(QObject* widget, QObject* action) {
    widget->setProperty(kActionProperty, QVariant::fromValue(action));
}

void LocalizeForm(QWidget* form, const TNewLocalizer& localizer) {
    if (form == nullptr || form->objectName().isEmpty())
        return;
    const TLanguageFile& file = localizer.LanguageFile();
    // A missing key reads as "0"; "0" or an empty value means left to right, and any other value
    // means right to left.
    const std::string biDi = file.ReadValue("Locale info", "Bidirectional mode", "0");
    TWalk walk{form, localizer, form->objectName().toStdString(),
               biDi == "0" || biDi.empty() ? Qt::LeftToRight : Qt::RightToLeft};
    std::vector<std::string> chain{walk.section};
    walk.Translate(form, chain);
    walk.Visit(form, chain);
}

} // namespace lumora
