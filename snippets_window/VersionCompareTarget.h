#pragma once

// What the comparison view compares the selected history version with.
enum class VersionCompareTarget { current, previous, twoBack };
