#pragma once

// The stores' log writer lives with the log stream in base, so every layer can write its lines.
#include "base/WriteLog.h"
