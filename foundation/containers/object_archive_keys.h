#pragma once

// Keys of the tagged form in which object lists and vectors are archived.
inline constexpr const char* kObjectCountKey = "Siz";
inline constexpr const char* kObjectTypeNameKey = "IDS";
inline constexpr const char* kObjectTypeNumberKey = "ID";
inline constexpr const char* kObjectElementKey = "E";
