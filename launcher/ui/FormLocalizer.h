#pragma once

class QObject;
class QWidget;

namespace lumora {

class TNewLocalizer;

// The translation walk over a form's widgets: every named object below the form, its texts
// looked up in the localizer's language file under the form's name. Qt properties stand in for
// the form's published ones: Caption (text of labels, buttons and actions, the form's title),
// Hint (tooltip), Text (line edits) and Lines (text edits). A widget linked to an action (its
// "lumoraAction" property) takes Caption and Hint from the action. A widget with the property
// "lumoraFrame" set owns the objects below it, so their keys start with its name.
void LocalizeForm(QWidget* form, const TNewLocalizer& localizer);

// Links a widget to the action whose texts it shows.
void LinkToAction(QObject* widget, QObject* action);

} // namespace lumora
