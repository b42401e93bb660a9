# Helpers shared by the scripts in this folder (sourced, not run).

# as_root COMMAND...: runs a command as root, through sudo unless we are root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: installs the Debian packages that are not
# installed yet; quick and silent when all of them are.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# windows_imports_ok BINARY: fails (status 1, saying why) when a cross-built
# Windows binary (.exe or plug-in DLL) imports a MinGW runtime DLL that a
# Windows machine does not have; prints the DLLs it imports otherwise.
windows_imports_ok() {
    local imports
    imports=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
    if grep -Eiq '^lib|zlib|pthread|gcc|stdc' <<<"$imports"; then
        echo "$(basename "$1") needs MinGW runtime DLLs: $(tr '\n' ' ' <<<"$imports")" >&2
        return 1
    fi
    tr '\n' ' ' <<<"$imports"
}
