#pragma once

// Gives the print preview and the blank form's preview their Word export.
void registerWordExports();
