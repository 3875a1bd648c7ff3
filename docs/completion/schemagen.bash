# bash completion for schemagen                              -*- shell-script -*-
#
#   schemagen "<file in the CD's setup folder>" <second argument> [options]
#
# The first argument is completed as a file, the second as /S (its text is
# not used), the value of --response as a response file (*.rsp first), and a
# word that begins with a dash as one of the program's options.

_schemagen() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' before=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    ((COMP_CWORD > 1)) && before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()

    # The arguments before the current word, less the options and their
    # values (bash splits --response=file into three words); behind "--"
    # every word is an argument.
    local i arguments=0 ended=''
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -n $ended ]]; then
            ((arguments++))
            continue
        fi
        case ${COMP_WORDS[i]} in
            --) ended=1 ;;
            --response | --merge-timeout | -platform | --platform | -style | --style | -display | --display)
                if [[ ${COMP_WORDS[i + 1]} == = ]]; then ((i += 2)); else ((i++)); fi
                ;;
            -*) ;;
            *) ((arguments++)) ;;
        esac
    done

    if [[ -z $ended ]]; then
        # The option whose value is being completed, and that value so far.
        local option=$prev value=$cur prefix=''
        if [[ $cur == = ]]; then
            value=
        elif [[ $prev == = ]]; then
            option=$before
        elif [[ $cur == --*=* ]]; then
            option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
        fi
        case $option in
            --response)
                _schemagen_files rsp "$value" "$prefix"
                return
                ;;
            --merge-timeout)
                # A number of seconds: nothing to offer.
                return
                ;;
            -platform | --platform)
                mapfile -t COMPREPLY < <(compgen -P "$prefix" -W 'xcb wayland offscreen' -- "$value")
                return
                ;;
            -style | --style)
                mapfile -t COMPREPLY < <(compgen -P "$prefix" -W 'fusion windows' -- "$value")
                return
                ;;
        esac
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--response --password-stdin --check --merge-timeout --help --version --' -- "$cur")
            return
        fi
    fi

    case $arguments in
        0) _schemagen_files '' "$cur" '' ;;
        1) mapfile -t COMPREPLY < <(compgen -W '/S' -- "$cur") ;;
    esac
}

# Names for the word: its folders, and the files that end in .<extension>
# (every file when the word leads to none of those, or no extension is
# given), each behind the prefix.
_schemagen_files() {
    local extension=$1 word=$2 prefix=$3 files
    compopt -o filenames 2>/dev/null
    if [[ -n $extension ]]; then
        mapfile -t files < <(compgen -f -X "!*.$extension" -- "$word")
        if ((${#files[@]} > 0)); then
            mapfile -t COMPREPLY < <(compgen -P "$prefix" -d -- "$word")
            COMPREPLY+=("${files[@]/#/$prefix}")
            return
        fi
    fi
    mapfile -t COMPREPLY < <(compgen -P "$prefix" -f -- "$word")
}

complete -F _schemagen schemagen
