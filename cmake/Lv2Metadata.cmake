# Run after JUCE's LV2 helper has written the bundle's dsp.ttl (-D TTL=<path>): drops the
# maintainer's homepage and mail lines that the helper writes as empty IRIs when the maker
# has none, which hosts then show as the file's own path.
file(READ "${TTL}" ttl)
string(REGEX REPLACE "[ \t]*foaf:(homepage|mbox) <> ;\n" "" ttl "${ttl}")
file(WRITE "${TTL}" "${ttl}")
