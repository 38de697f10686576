#pragma once
// The sample data set for tests that each need a fresh copy of it, copied into the test's folder. A ctest run makes
// the set once for all its test programs (the sample data fixture) and names its folder in VORNE_SAMPLE_DATA; a test
// program run on its own generates the set once, into a folder of its own. Generating it again for every test took
// most of the editor tests' time. The tests may change their copy as they like; the set stays as it was generated.

#include <string>

class SampleDataCache
{
public:
    // As SampleDataGenerator::Write: the database and the archives under root (a Windows-shaped folder, created
    // when missing). False when the set could not be generated or copied.
    static bool Write(const std::u16string& root);
    // As SampleDataGenerator::WriteSampleLevel: the sample level (Levels\Sample.hvm) under root, which holds the
    // archives Write copied there.
    static bool WriteSampleLevel(const std::u16string& root);
};
