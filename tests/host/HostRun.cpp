/*
 * Runs the measuring host as a child process through the shell and parses what it writes. runHost
 * quotes each argument, reads stdout through popen, and reads stderr from a file in a temporary
 * folder made once per process; outputPath names files in that same folder. readCurveCsv,
 * jsonValues and jsonObject read the host's CSV and JSON output with plain string and regex
 * matching, not a full parser.
 */
#include "HostRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Single-quotes the text for the shell. Each embedded ' becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string quote (const std::string& text)
{
    std::string out = "'";

    for (const char c : text)
        out += c == '\'' ? std::string ("'\\''") : std::string (1, c);

    return out + "'";
}

std::string readFile (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& outputFolder()
{
    // The static lambda runs once per process; mkdtemp replaces the XXXXXX and creates the folder,
    // and a failure throws here.
    static const std::string folder = []
    {
        char pattern[] = "/tmp/stelvane-host-test-XXXXXX";

        if (mkdtemp (pattern) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder");

        return std::string (pattern);
    }();

    return folder;
}
} // namespace

std::string outputPath (const std::string& name)
{
    return outputFolder() + "/" + name;
}

HostRun runHost (const std::vector<std::string>& arguments)
{
    // The counter gives each run its own stderr file, stderr-1.txt, stderr-2.txt and so on, so one
    // run never reads another's errors.
    static int runs = 0;
    const std::string errPath = outputPath ("stderr-" + std::to_string (++runs) + ".txt");

    std::string command = quote (STELVANE_MEASURE) + " --own-x-server";

    for (const auto& argument : arguments)
        command += " " + quote (argument);

    command += " 2>" + quote (errPath);

    HostRun run;
    FILE* pipe = popen (command.c_str(), "r");

    // If the command cannot start, the run comes back with exitCode -1 and empty output.
    if (pipe == nullptr)
        return run;

    char chunk[4096];

    while (const auto n = fread (chunk, 1, sizeof chunk, pipe))
        run.out.append (chunk, n);

    const int status = pclose (pipe);
    // A child ended by a signal, not by exit, is reported as -1.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    run.err = readFile (errPath);
    return run;
}

std::vector<CurvePixel> readCurveCsv (const std::string& path)
{
    std::ifstream in (path);
    std::string line;
    std::vector<CurvePixel> pixels;
    std::getline (in, line); // header

    while (std::getline (in, line))
    {
        std::vector<std::string> fields;
        std::stringstream row (line);
        std::string field;

        while (std::getline (row, field, ','))
            fields.push_back (field);

        // Short rows are padded with empty fields so that index 4 exists; an empty column leaves
        // that side of the pixel unset.
        fields.resize (7);
        CurvePixel pixel;
        pixel.x = std::stoi (fields[0]);

        if (! fields[1].empty())
            pixel.left = std::stod (fields[1]);

        if (! fields[4].empty())
            pixel.right = std::stod (fields[4]);

        pixels.push_back (pixel);
    }

    return pixels;
}

std::vector<std::string> jsonValues (const std::string& json, const std::string& key)
{
    // Matches only "key": "value" with exactly one space after the colon and a string value.
    const std::regex pair ("\"" + key + "\": \"([^\"]*)\"");
    std::vector<std::string> values;

    for (auto it = std::sregex_iterator (json.begin(), json.end(), pair); it != std::sregex_iterator(); ++it)
        values.push_back ((*it)[1]);

    return values;
}

std::map<std::string, std::string> jsonObject (const std::string& json, const std::string& key)
{
    std::map<std::string, std::string> values;
    const auto start = json.find ("\"" + key + "\": {");

    if (start == std::string::npos)
        return values;

    // The body ends at the first '}' after the key, so only a flat object is read whole; if there
    // is no '}', the rest of the text is used.
    const auto end = json.find ('}', start);
    const std::string body = json.substr (start, end - start);
    const std::regex pair ("\"([^\"]+)\": \"([^\"]*)\"");

    for (auto it = std::sregex_iterator (body.begin(), body.end(), pair); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = (*it)[2];

    return values;
}
