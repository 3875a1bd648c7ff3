# bash completion for hashfix                                -*- shell-script -*-
#
#   hashfix "<Filespec>" <Output Directory>
#
# The Filespec is completed as a file (quote a pattern, so that the shell
# leaves * and ? to hashfix), the output directory as a folder; --help and
# --version stand alone.

_hashfix() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    compopt -o filenames 2>/dev/null
    case $COMP_CWORD in
        1)
            if [[ $cur == -* ]]; then
                mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            fi
            ;;
        2)
            case ${COMP_WORDS[1]} in
                --help | --version) ;;
                *) mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
            esac
            ;;
    esac
}

complete -F _hashfix hashfix
