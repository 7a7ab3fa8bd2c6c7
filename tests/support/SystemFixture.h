#pragma once

#include <QByteArray>
#include <QString>

namespace zem::test {

// Copies of the /proc and /sys files of a laptop with two cores, a battery, three thermal zones and
// two network interfaces, in tests/data/sysinfo/machine: the root a System Info sampler reads in tests.
QString systemFixtureRoot();
// A copy of it under folder, for a test that changes its files; returns the copy's root.
QString copySystemFixture(const QString& folder);
// Writes the file whole, making its folders; fails the test program when it cannot.
void writeTestFile(const QString& file, const QByteArray& content);

} // namespace zem::test
