# Writes the SHA-256 of the built app as a constant the companion compiles in.
file(SHA256 "${APP}" digest)
file(WRITE "${OUT}.new" "extern const char* const installedAppDigest;\nconst char* const installedAppDigest = \"${digest}\";\n")
file(RENAME "${OUT}.new" "${OUT}")
