# bash completion for porchlit-render                      -*- shell-script -*-

_porchlit_render()
{
    local cur prev words cword
    _init_completion || return

    # The file each option takes.
    case $prev in
        --ini | --save-ini)
            _filedir '@(ini|INI)'
            return
            ;;
        --save)
            _filedir '@(plt|PLT)'
            return
            ;;
        -o | --output)
            _filedir '@(pdf|PDF|png|PNG)'
            return
            ;;
        --combine)
            _filedir '@(pdf|PDF)'
            return
            ;;
        --data)
            _filedir '@(csv|CSV)'
            return
            ;;
        --output-dir)
            _filedir -d
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'pdf png' -- "$cur"))
            return
            ;;
        --dpi | --owner-name | --owner-company)
            return
            ;;
        -h | --help | -v | --version)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        # The options as the program's own --help lists them.
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        return
    fi
    _filedir '@(plt|PLT)'
} &&
    complete -F _porchlit_render porchlit-render

# ex: filetype=sh
