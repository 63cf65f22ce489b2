/*
 * Builds the account level list, where entry 0 is "User", 1 is "Admin" and 2 is "Factory".
 */
#include "LevelList.h"

#include <QComboBox>

namespace velmar {

QComboBox* MakeLevelList() {
    auto* list = new QComboBox;
    list->addItems({QStringLiteral("User"), QStringLiteral("Admin"), QStringLiteral("Factory")});
    list->setCurrentIndex(0);
    return list;
}

} // namespace velmar
