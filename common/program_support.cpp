/*
 * Defines the one process-wide support record and binds each of its members to the name the
 * routines use, so every name refers to that single instance.
 */
#include "common/program_support.h"

ProgramSupportState ProgramSupport;

PathConfigRecord& PathConfig = ProgramSupport.PathConfig;
ScaleFactorSet& ScaleFactors = ProgramSupport.ScaleFactors;
std::map<std::string, WindowEntry>& WindowRegistry = ProgramSupport.WindowRegistry;
std::map<std::string, GadgetEntry>& GadgetRegistry = ProgramSupport.GadgetRegistry;
std::array<gui::Handle, kScaledFontMax + 1>& ScaledFonts = ProgramSupport.ScaledFonts;
