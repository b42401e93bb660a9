// What the panel's controls do.

#include "PluginEditor.h"

NewProject2AudioProcessorEditor::~NewProject2AudioProcessorEditor() = default;
