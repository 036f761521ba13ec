"""Makes velactl's man page and bash completion from velactl's own help.

Run by the build after velactl is linked, so both follow the subcommands and
options the program has:

    generate.py --velactl BUILD/bin/velactl --version 2.1.7.0 --help2man /usr/bin/help2man \
                --man OUT/velactl.1 --completion OUT/velactl

The man page is help2man's rendering of `velactl --help`, with a section that
holds every subcommand's own help. The completion offers the subcommands, the
global options and each subcommand's options, the values an option allows, the
axis names on the network where an axis is due, and file names where a file is due.
"""
import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Dict, List, Tuple

# Options whose value is a file or a folder, and subcommands whose argument is a file.
FILE_OPTIONS = {"--trace": "file", "--root": "directory"}
FILE_SUBCOMMANDS = {"run"}


def help_of(velactl: Path, *subcommand: str) -> str:
    done = subprocess.run([str(velactl), *subcommand, "--help"], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"generate: velactl {' '.join(subcommand)} --help failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def sections(help_text: str) -> Dict[str, List[str]]:
    """The lines under each heading ("Options:", "Subcommands:") of CLI11's help."""
    found: Dict[str, List[str]] = {}
    current = None
    for line in help_text.splitlines():
        heading = re.fullmatch(r"([A-Z][A-Za-z ]*):", line)
        if heading:
            current = found.setdefault(heading.group(1).lower(), [])
        elif current is not None and line.strip():
            current.append(line)
    return found


def options_in(help_text: str) -> List[str]:
    names = []
    for line in sections(help_text).get("options", []):
        match = re.match(r"\s+(-[^\s]+)", line)
        if match:
            names += [name for name in match.group(1).split(",") if name.startswith("-")]
    return names


def value_options_in(help_text: str) -> Dict[str, List[str]]:
    """The options that take a value, with the values they allow when the help lists them ({K5,K6})."""
    found: Dict[str, List[str]] = {}
    for line in sections(help_text).get("options", []):
        match = re.match(r"\s+(-[^\s]+)\s+[A-Z]+(?::\{([^}]*)\})?", line)
        if match:
            for name in match.group(1).split(","):
                if name.startswith("--"):
                    found[name] = match.group(2).split(",") if match.group(2) else []
    return found


def axis_subcommands(velactl: Path, subcommands: List[Tuple[str, str]]) -> List[str]:
    """The subcommands whose first argument is an axis name (AXIS in their usage)."""
    return [name for name, _ in subcommands if re.search(r"^Usage: .* AXIS\b", help_of(velactl, name), re.MULTILINE)]


def subcommands_in(help_text: str) -> List[Tuple[str, str]]:
    found = []
    for line in sections(help_text).get("subcommands", []):
        match = re.match(r"\s{2}(\S+)\s+(.*)", line)
        if match:
            found.append((match.group(1), match.group(2).strip()))
    return found


def roff(text: str) -> str:
    return text.replace("\\", "\\\\").replace("-", "\\-")


def write_man_page(velactl: Path, version: str, help2man: str, subcommands: List[Tuple[str, str]],
                   output: Path) -> None:
    include = ["[SUBCOMMANDS]"]
    for name, _ in subcommands:
        include.append(f".SS {name}")
        include.append(".nf")
        include += [roff(line) if line else "" for line in help_of(velactl, name).rstrip().splitlines()]
        include.append(".fi")
    include += ["[ENVIRONMENT]", ".TP", "VELA_ROOT", "root folder, when \\-\\-root is not given",
                ".TP", "VELA_VIRTUAL_CLOCK", "1: virtual time, as \\-\\-virtual\\-clock",
                ".TP", "VELA_TRACE", "file the bus calls are appended to, as \\-\\-trace",
                ".TP", "VELA_LOG", "file (or stderr) the libraries write their diagnostic lines to: what a connect "
                "did and why it failed, why a move was refused",
                # Installed with a prefix chosen at install time: the page names the folder under it.
                "[SEE ALSO]", "velactl.md, the velactl page of the documentation, in share/doc/vela\\-axis of "
                "the prefix velactl is installed in (/usr/share/doc/vela\\-axis/velactl.md for the Debian package)"]
    with tempfile.NamedTemporaryFile("w", suffix=".h2m", delete=False) as file:
        file.write("\n".join(include) + "\n")
        include_file = file.name
    try:
        done = subprocess.run(
            [help2man, "--no-info", "--no-discard-stderr", f"--version-string={version}", f"--include={include_file}",
             "--name=drives the axes of a Lumabus network from a terminal or a script", f"--output={output}",
             str(velactl)], capture_output=True, text=True, check=False)
    finally:
        Path(include_file).unlink()
    if done.returncode != 0:
        sys.exit(f"generate: help2man failed ({done.returncode}):\n{done.stderr}")


def write_completion(global_options: List[str], value_options: Dict[str, List[str]],
                     subcommand_options: Dict[str, List[str]], axis_commands: List[str], output: Path) -> None:
    cases = "\n".join(f"        {name}) options=\"{' '.join(options)}\" ;;" for name, options in subcommand_options.items())
    value_cases = "\n".join(
        f"        {option}) COMPREPLY=($(compgen -W \"{' '.join(values)}\" -- \"$current\")); return ;;"
        for option, values in value_options.items() if option not in FILE_OPTIONS)
    file_subcommands = "|".join(sorted(FILE_SUBCOMMANDS))
    file_options = "\n".join(
        f"        {option}) COMPREPLY=($(compgen -{'d' if kind == 'directory' else 'f'} -- \"$current\")); return ;;"
        for option, kind in FILE_OPTIONS.items())
    output.write_text(f"""# bash completion of velactl, made from velactl's own help by the build.
_velactl() {{
    local current=${{COMP_WORDS[COMP_CWORD]}} previous=${{COMP_WORDS[COMP_CWORD-1]}}
    local subcommands="{' '.join(subcommand_options)}"
    local global_options="{' '.join(global_options)}"
    local value_options="{' '.join(value_options)}"
    case $previous in
{file_options}
{value_cases}
    esac
    # The subcommand is the first word that is neither an option nor an option's value.
    local subcommand="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${{COMP_WORDS[i]}}
        if [[ " $value_options " == *" $word "* ]]; then ((i++)); continue; fi
        if [[ " $subcommands " == *" $word "* ]]; then subcommand=$word; break; fi
    done
    local options=""
    case $subcommand in
{cases}
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options $global_options" -- "$current"))
    elif [[ -z $subcommand ]]; then
        COMPREPLY=($(compgen -W "$subcommands" -- "$current"))
    else
        case $subcommand in
            {file_subcommands}) COMPREPLY=($(compgen -f -- "$current")) ;;
            {'|'.join(axis_commands)})
                # The names on the network, asked of velactl with the root and clock typed so far.
                if [[ $previous == "$subcommand" || $subcommand == watch ]]; then
                    local asked=()
                    for ((i = 1; i < COMP_CWORD; i++)); do
                        case ${{COMP_WORDS[i]}} in
                            --root|--root-folder|--adapter) asked+=("${{COMP_WORDS[i]}}" "${{COMP_WORDS[i+1]}}") ;;
                            --virtual-clock) asked+=(--virtual-clock) ;;
                        esac
                    done
                    local names
                    names=$("${{COMP_WORDS[0]}}" "${{asked[@]}}" slaves 2>/dev/null | awk 'NR > 1 {{ print $2 }}')
                    COMPREPLY=($(compgen -W "$names" -- "$current"))
                fi ;;
        esac
    fi
}}
complete -F _velactl velactl
""")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--velactl", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--help2man", default="help2man")
    parser.add_argument("--man", type=Path, required=True)
    parser.add_argument("--completion", type=Path, required=True)
    options = parser.parse_args()

    top = help_of(options.velactl)
    subcommands = subcommands_in(top)
    if not subcommands:
        sys.exit("generate: velactl --help lists no subcommands")
    options.man.parent.mkdir(parents=True, exist_ok=True)
    options.completion.parent.mkdir(parents=True, exist_ok=True)
    write_man_page(options.velactl, options.version, options.help2man, subcommands, options.man)
    write_completion(options_in(top), value_options_in(top),
                     {name: options_in(help_of(options.velactl, name)) for name, _ in subcommands},
                     axis_subcommands(options.velactl, subcommands), options.completion)


if __name__ == "__main__":
    main()
