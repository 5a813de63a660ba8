/*
 * Builds the bash and zsh completion scripts as text from the registered analyses and a fixed
 * table of options. Both scripts share three generated pieces: a lookup function for the
 * catalogue's words, a case that sets opts and vopts for the command, and a loop that finds the
 * analysis already typed. Around these each shell has its own code to split the line and offer
 * candidates. The pieces depend on order in the finished script: vopts must be set before the loop
 * runs, and the loop must have set analysis before the lookup is asked about it.
 */
#include "batch/completion.h"

#include "batch/registry.h"

namespace miran::batch {

using numeric::input_kind;

namespace {

// The words shared by both shells: `_miran_words ANALYSIS WHAT` prints the inputs
// (NAME=), the swept ones, the tables, a choice input's values or "file" for a file input.
std::string words_function() {
    // The lookup key is the two arguments joined by a colon, so asking for X and "choice:mode"
    // matches the branch `X:choice:mode`. Names and choices go unescaped into a case pattern and a
    // single-quoted echo, and the shells split the output at blanks. They must therefore hold no
    // blank, single quote or pattern character.
    std::string out = "_miran_words() {\n    case \"$1:$2\" in\n";
    auto add = [&](const std::string& pattern, const std::string& words) {
        out += "        " + pattern + ") echo '" + words + "' ;;\n";
    };
    std::string analyses;
    for (const auto* a : all_analyses()) {
        analyses += (analyses.empty() ? "" : " ") + a->name;
        std::string inputs, numbers, tables;
        for (const auto& in : a->inputs) {
            // The trailing blank does no harm, because the shells split the echoed words. The "="
            // stays on the name so that the cursor can stop right behind it.
            inputs += in.name + "= ";
            // The numeric inputs are kept apart because --sweep, --vary and --scatter offer these
            // alone.
            if (in.kind == input_kind::number || in.kind == input_kind::whole) numbers += in.name + "= ";
            if (in.kind == input_kind::choice) {
                std::string choices;
                for (const auto& c : in.choices)
                    choices += (choices.empty() ? "" : " ") + c;
                add(a->name + ":choice:" + in.name, choices);
            }
            // The bare word "file" is a marker: both scripts compare the whole answer with it and
            // then complete paths instead of listed values.
            if (in.kind == input_kind::file) add(a->name + ":choice:" + in.name, "file");
        }
        for (const auto& t : a->tables)
            tables += (tables.empty() ? "" : " ") + t.name;
        add(a->name + ":inputs", inputs);
        add(a->name + ":numbers", numbers);
        // Without this branch the lookup matches nothing and prints nothing, so --table offers no
        // words.
        if (!tables.empty()) add(a->name + ":tables", tables);
    }
    // The star also matches an empty first argument, which is how the scripts ask for the list
    // before an analysis is known.
    add("*:analyses", analyses);
    return out + "    esac\n}\n";
}

// Per command that names an analysis (run, optimize, tolerance): its options that take a
// value, and all of them; the scripts set `vopts` and `opts` from these.
struct command_options {
    const char* name;
    // Each word here must also stand in options. An option that takes a value but is absent here
    // would have that value taken for the analysis by analysis_finder.
    const char* value_options;
    const char* options;
};
// A new option that takes a value also needs a branch on $prev in both scripts; without one, the
// words offered after it are inputs, analyses and options rather than its values.
const command_options commands[] = {
    {"run",
     "--sweep --format --out --out-dir --table --shard --jobs --plot --plot-style --plot-size --plot-range --config "
     "--far-field --far-field-step --cut",
     "--sweep --feed-reflector --format --out --out-dir --table --shard --jobs --plot --plot-style --plot-size "
     "--plot-range --config --far-field --far-field-step --cut --quiet --strict --list --help --version"},
    {"optimize", "--goal --format --out-dir --plot --seed --jobs --vary --band --method --starts --max-evals",
     "--goal --format --out-dir --plot --seed --jobs --allow-warnings --help --vary --band --method --starts "
     "--max-evals"},
    {"tolerance", "--goal --format --out-dir --plot --seed --jobs --scatter --samples",
     "--goal --format --out-dir --plot --seed --jobs --allow-warnings --help --scatter --samples"},
};
const std::string top_words = "run optimize tolerance completion --headless --keys --snap-dir --help --version";

// `case WORD in run) opts=...; vopts=... ;; ... esac`: empty for no such command.
std::string options_case(const std::string& word, const std::string& indent) {
    // Both variables start empty, and an empty opts is what sends the scripts to the top-level
    // words. `completion` has no row in the table and so takes that way too.
    std::string out = indent + "local opts='' vopts=''\n" + indent + "case " + word + " in\n";
    for (const auto& c : commands)
        out += indent + "    " + c.name + ") opts='" + c.options + "'; vopts='" + c.value_options + "' ;;\n";
    return out + indent + "esac\n";
}

// The analysis named on the line: the first word after `run` that is no option, no
// option's value and no NAME=VALUE. Both shells run it on an array `w` of the words before
// the cursor, from index `first` (after `run`).
std::string analysis_finder(const std::string& first, const std::string& last) {
    // For `miran run --format csv X a=1` the loop starts at --format, finds it in vopts and sets
    // skip, passes over csv, and stops with analysis=X. The blanks put around $vopts and $x make
    // whole words match, so that --out is not found inside --out-dir. If no word qualifies,
    // analysis stays empty.
    return "    local analysis='' i skip=0\n"
           "    for ((i = " +
           first + "; i <= " + last +
           "; i++)); do\n"
           "        local x=${w[i]}\n"
           "        if ((skip)); then skip=0; continue; fi\n"
           "        case \" $vopts \" in *\" $x \"*) skip=1; continue ;; esac\n"
           "        case $x in -*|*=*) continue ;; esac\n"
           "        analysis=$x; break\n"
           "    done\n";
}

std::string bash_script() {
    std::string out = "# bash completion for miran, written from its catalogue (miran completion bash)\n";
    out += words_function();
    // The line is cut at the cursor and split at blanks only, so a=1 stays one word in w even
    // where Bash's own word list would break it at "=". The word being typed is removed before the
    // split, which makes the last element of w the previous word. The local IFS keeps a user's
    // setting from changing how lookups are split and how reply is joined with blanks at the end.
    out += "_miran() {\n"
           "    local IFS=$' \\t\\n'\n"
           "    local line=${COMP_LINE:0:COMP_POINT}\n"
           "    local cur=${line##*[[:space:]]}\n"
           "    local -a w reply=()\n"
           "    read -ra w <<< \"${line%\"$cur\"}\"\n"
           "    local n=${#w[@]} prev=${w[${#w[@]}-1]}\n"
           "    COMPREPLY=()\n" +
           options_case("${w[1]}", "    ") +
           "    if [[ -z $opts ]]; then\n"
           "        case $prev in\n"
           "            --keys) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
           "            --snap-dir) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
           "            completion) reply=(bash zsh) ;;\n"
           "            *) reply=(" +
           top_words +
           ") ;;\n"
           "        esac\n"
           "    else\n";
    // w[0] is miran and w[1] the command, so the search starts at 2; n counts the words before the
    // cursor, so n - 1 is the last of them.
    out += analysis_finder("2", "n - 1");
    // Branches that return early have filled COMPREPLY themselves or leave it empty, offering
    // nothing for free values such as --seed. The others fill reply, and the closing compgen keeps
    // the words that begin with cur.
    out += "        case $prev in\n"
           "            --format) reply=(text json csv s1p snp nec) ;;\n"
           "            --plot-style) reply=(polar rect 3d map) ;;\n"
           "            --out|--plot|--config|--far-field) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
           "            --out-dir) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
           "            --jobs|--shard|--plot-size|--plot-range|--far-field-step|--cut|--goal|--seed|--band|--method|"
           "--starts|--max-evals|--samples) return ;;\n"
           "            --vary|--scatter) reply=($(_miran_words \"$analysis\" numbers)) ;;\n"
           "            --table) reply=($(_miran_words \"$analysis\" tables)) ;;\n"
           "            --sweep) reply=($(_miran_words \"$analysis\" numbers)) ;;\n"
           "            *)\n"
           "                if [[ -z $analysis ]]; then\n"
           "                    reply=($(_miran_words '' analyses) $opts)\n"
           "                elif [[ $cur == *=* ]]; then\n"
           "                    local name=${cur%%=*} value\n"
           "                    local values=$(_miran_words \"$analysis\" \"choice:$name\")\n"
           "                    if [[ $values == file ]]; then\n"
           "                        reply=($(compgen -f -- \"${cur#*=}\"))\n"
           "                    else\n"
           "                        reply=($(compgen -W \"$values\" -- \"${cur#*=}\"))\n"
           "                    fi\n"
           "                    # Bash splits the word at '=': it completes only what follows.\n"
           "                    if [[ $COMP_WORDBREAKS == *=* ]]; then COMPREPLY=(\"${reply[@]}\"); return; fi\n"
           "                    for value in \"${reply[@]}\"; do COMPREPLY+=(\"$name=$value\"); done\n"
           "                    return\n"
           "                else\n"
           "                    reply=($(_miran_words \"$analysis\" inputs) $opts)\n"
           "                fi ;;\n"
           "        esac\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -W \"${reply[*]}\" -- \"$cur\"))\n"
           "    # NAME= waits for its value.\n"
           "    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then compopt -o nospace 2>/dev/null; fi\n"
           "    return 0\n"
           "}\n"
           "complete -F _miran miran\n";
    return out;
}

std::string zsh_script() {
    // The #compdef tag has to be the first line, since zsh's completion system reads it there to
    // bind the script to miran.
    std::string out = "#compdef miran\n# zsh completion for miran, written from its catalogue (miran completion zsh)\n";
    out += words_function();
    // zsh counts words from 1, so the command is words[2] where the bash script has w[1]. The
    // slice assigned to w starts there, which puts the command at w[1] again and lets the same
    // loop serve both shells.
    out += "_miran_complete() {\n"
           "    local cur=${words[CURRENT]} prev=${words[CURRENT-1]}\n"
           "    local -a w reply\n" +
           options_case("${words[2]}", "    ") +
           "    if [[ -z $opts ]]; then\n"
           "        case $prev in\n"
           "            --keys) _files; return ;;\n"
           "            --snap-dir) _files -/; return ;;\n"
           "            completion) reply=(bash zsh) ;;\n"
           "            *) reply=(" +
           top_words +
           ") ;;\n"
           "        esac\n"
           "        compadd -a reply\n"
           "        return\n"
           "    fi\n"
           "    # w[i] is word i counted from 0 (miran), as the bash part counts.\n"
           "    w=(\"${(@)words[2,CURRENT-1]}\")\n"
           "    local n=$((CURRENT - 1))\n";
    out += analysis_finder("2", "n - 1");
    // zsh does not split a plain parameter at blanks, so ${=...} asks for it. An empty -S suffix
    // keeps the cursor right after NAME=, and compset moves the typed NAME= out of the match so
    // that only the value is compared.
    out += ""
           "    case $prev in\n"
           "        --format) reply=(text json csv s1p snp nec) ;;\n"
           "        --plot-style) reply=(polar rect 3d map) ;;\n"
           "        --out|--plot|--config|--far-field) _files; return ;;\n"
           "        --out-dir) _files -/; return ;;\n"
           "        --jobs|--shard|--plot-size|--plot-range|--far-field-step|--cut|--goal|--seed|--band|--method|"
           "--starts|--max-evals|--samples) return ;;\n"
           "        --vary|--scatter) compadd -S '' -- ${=$(_miran_words \"$analysis\" numbers)}; return ;;\n"
           "        --table) reply=(${=$(_miran_words \"$analysis\" tables)}) ;;\n"
           "        --sweep) compadd -S '' -- ${=$(_miran_words \"$analysis\" numbers)}; return ;;\n"
           "        *)\n"
           "            if [[ -z $analysis ]]; then\n"
           "                reply=(${=$(_miran_words '' analyses)} ${=opts})\n"
           "            elif [[ $cur == *=* ]]; then\n"
           "                local name=${cur%%=*}\n"
           "                local values=$(_miran_words \"$analysis\" \"choice:$name\")\n"
           "                compset -P '*='\n"
           "                if [[ $values == file ]]; then _files; else compadd -- ${=values}; fi\n"
           "                return\n"
           "            else\n"
           "                compadd -S '' -- ${=$(_miran_words \"$analysis\" inputs)}\n"
           "                reply=(${=opts})\n"
           "            fi ;;\n"
           "    esac\n"
           "    compadd -a reply\n"
           "}\n"
           "_miran_complete \"$@\"\n";
    return out;
}

}  // namespace

std::string completion_script(std::string_view shell) {
    if (shell == "bash") return bash_script();
    if (shell == "zsh") return zsh_script();
    // completion_main takes the empty text as an unknown shell and answers with the usage.
    return "";
}

}  // namespace miran::batch
