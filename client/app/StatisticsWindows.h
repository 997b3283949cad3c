#pragma once

// Registers the reconciliation and sales-chart windows with the main menu.
void RegisterStatisticsWindows();
