# bash completion for zq37, zq37util and zq37-sim.
#
# Commands and options are read from the programs' own --help, so the
# completion knows whatever the installed programs know. --port completes the
# serial ports that "zq37 ports" lists, then any path.

# The options a program's help text names (-o, --port), each where a word
# begins: "$@" is the program and the words before --help.
_zq37_options() {
    "$@" --help 2>/dev/null | grep -oE -- '(^|[[:space:][|])--?[a-zA-Z][a-zA-Z0-9-]*' |
        sed 's/^[^-]*//' | sort -u
}

# The commands listed under "Commands:" in zq37 --help.
_zq37_commands() {
    "$1" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'
}

# Serial ports as "zq37 ports" lists them ("PATH: what; verdict").
_zq37_ports() {
    "$1" ports 2>/dev/null | sed -n 's/^\(\/[^:]*\): .*/\1/p'
}

# Ports first; when none matches what is typed, paths.
_zq37_complete_port() {
    local program=$1 cur=$2
    COMPREPLY=($(compgen -W "$(_zq37_ports "$program")" -- "$cur"))
    if ((${#COMPREPLY[@]} == 0)); then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# The word being completed and the one before it, with "--port=PATH" (which
# bash splits at the "=") seen as "--port" "PATH".
_zq37_words() {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
}

_zq37() {
    local program=${COMP_WORDS[0]} cur prev command= i
    _zq37_words
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* && ${COMP_WORDS[i]} != = ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done

    if [[ $prev == --port ]]; then
        _zq37_complete_port "$program" "$cur"
        return
    fi
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_zq37_commands "$program")" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        # Every command also takes --help.
        COMPREPLY=($(compgen -W "$(_zq37_options "$program" "$command") --help" -- "$cur"))
    else
        # A command's operands are files (FILE.sbp and the like).
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# zq37util and zq37-sim: options only; a path after --link.
_zq37_plain() {
    local program=${COMP_WORDS[0]} cur prev
    _zq37_words
    if [[ $prev == --link ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -W "$(_zq37_options "$program")" -- "$cur"))
}

complete -F _zq37 zq37
complete -F _zq37_plain zq37util zq37-sim
