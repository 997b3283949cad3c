#pragma once

// Everything of the shared utility library in one include.
#include "Folders.h"
#include "Ini.h"
#include "Log.h"
#include "Md5.h"
#include "Messages.h"
#include "Money.h"
#include "Net.h"
#include "Text.h"
