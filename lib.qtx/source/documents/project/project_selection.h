#pragma once

// How the project's tree makes an item current.

#include <QtCore/QItemSelectionModel>

inline constexpr QItemSelectionModel::SelectionFlags kSelectCurrent = QItemSelectionModel::Select
                                                                       | QItemSelectionModel::Current; // 18
