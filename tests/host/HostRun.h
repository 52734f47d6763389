#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs stelvane-measure and reads what it writes.
struct HostRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the host with its own X server; output files go to a fresh folder, see outputPath.
HostRun runHost (const std::vector<std::string>& arguments);

// A file name inside a folder private to this test process.
std::string outputPath (const std::string& name);

struct CurvePixel
{
    int x = 0;
    std::optional<double> left;
    std::optional<double> right;

    // The right curve is drawn over the left one; either serves when they coincide.
    std::optional<double> y() const { return right ? right : left; }
};

std::vector<CurvePixel> readCurveCsv (const std::string& path);

// Every value of "key": "value" pairs in a JSON text, in order.
std::vector<std::string> jsonValues (const std::string& json, const std::string& key);

// The string pairs of the JSON object that follows "key": { ... }.
std::map<std::string, std::string> jsonObject (const std::string& json, const std::string& key);
