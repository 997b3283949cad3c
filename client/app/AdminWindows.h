#pragma once

// Registers the administration windows for their menu items: operators (N15),
// system settings (N16), numbering rule (N10), clear all data (N46).
void RegisterAdminWindows();
