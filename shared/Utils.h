#pragma once

// Everything of the shared utility library in one include.
#include "shared/Folders.h"
#include "shared/Ini.h"
#include "shared/Log.h"
#include "shared/Md5.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Net.h"
#include "shared/Text.h"
