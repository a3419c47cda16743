"""The design description (design.toml) and what it says about each picture:
its family, size, state, glyph, caption and colour scheme."""
import fnmatch
import re
import tomllib
from dataclasses import dataclass, field

from . import paint


class DesignError(Exception):
    pass


@dataclass
class Picture:
    """One picture to draw, resolved from its name and its family."""
    path: str
    family: dict
    name: str          # the file name without extension and without its state suffix
    stem: str          # the file name without extension
    size: tuple
    state: str         # normal, pressed, focused, disabled
    glyph: str         # Material icon name, or ""
    caption: str       # word baked into the picture, or ""
    scheme: str        # colour scheme key, or ""
    hd: bool
    country: str = ""
    params: dict = field(default_factory=dict)

    @property
    def painter(self):
        return self.family["draw"]


def load(path):
    with open(path, "rb") as f:
        try:
            design = tomllib.load(f)
        except tomllib.TOMLDecodeError as error:
            raise DesignError(f"{path}: {error}") from error
    for key in ("palette", "schemes", "meanings", "states", "family", "source"):
        if key not in design:
            raise DesignError(f"{path}: no [{key}] section")
    return design


_TOKEN = re.compile(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+")


def tokens(name):
    """The words of a file name: "CPI_MyMusic" -> CPI, My, Music; "DVI_MusTim_L0" ->
    DVI, Mus, Tim, L, 0."""
    return _TOKEN.findall(name)


class Resolver:
    """Resolves named pictures against the description."""

    def __init__(self, design):
        self.design = design
        self.families = design["family"]
        known = design["meanings"]
        for meaning, entry in known.items():
            if entry["glyph"] not in paint.codepoints():
                raise DesignError(f"meaning {meaning}: the icon font has no glyph {entry['glyph']}")
        for family in self.families:
            for key in ("name", "match", "draw", "size"):
                if key not in family:
                    raise DesignError(f"family {family.get('name', '?')}: no {key}")
            glyph = family.get("glyph", "auto")
            named = list(family.get("meanings", {}).values()) + [family.get("fallback", "")]
            for meaning in named + ([glyph] if glyph != "auto" else []):
                if meaning and meaning not in known:
                    raise DesignError(f"family {family['name']}: unknown meaning {meaning}")
        # keyword -> meaning, longest keywords first so "Music" wins over "Mus".
        self.keywords = []
        for meaning, entry in design["meanings"].items():
            for word in [meaning] + entry.get("words", []):
                # Names are compared by their letters and digits only ("Don'tUpdate").
                self.keywords.append((re.sub(r"[^a-z0-9]", "", word.lower()), meaning))
        self.keywords.sort(key=lambda k: -len(k[0]))
        self.scheme_words = []
        for key, scheme in design["schemes"].items():
            for word in scheme["words"]:
                self.scheme_words.append((word, key))
        self.scheme_words.sort(key=lambda k: -len(k[0]))

    def family_of(self, path):
        bare = path.rsplit(".", 1)[0]
        for family in self.families:
            if any(fnmatch.fnmatchcase(bare, pattern) for pattern in family["match"]):
                return family
        raise DesignError(f"no family draws {path}")

    def split_state(self, stem, family):
        for state in ("pressed", "off"):
            if stem in family.get(state, []):
                return stem, state
        if family.get("states", True):
            for rule in self.design["states"]:
                suffix = rule["suffix"]
                if stem.endswith(suffix) and stem != suffix:
                    return stem[: -len(suffix)], rule["state"]
                if stem == suffix and rule.get("alone", False):
                    return "", rule["state"]
        return stem, family.get("state", "normal")

    def meaning_of(self, name):
        """The meaning of the first words of the name that spell a keyword whole
        ("AppExit" before "App"), else of the first word that starts with one."""
        words = tokens(name)
        exact = dict(self.keywords[::-1])
        for i in range(len(words)):
            for j in range(len(words), i, -1):
                meaning = exact.get("".join(words[i:j]).lower())
                if meaning:
                    return meaning
        for token in words:
            low = token.lower()
            for word, meaning in self.keywords:
                if low.startswith(word) and (len(low) - len(word) <= 2 or len(word) >= 4):
                    return meaning
        return ""

    def glyph_of(self, name, family):
        named = family.get("meanings", {})
        meaning = named.get(name)
        if meaning is None and family.get("glyph", "auto") == "auto":
            meaning = self.meaning_of(name) or family.get("fallback", "")
        elif meaning is None:
            meaning = family.get("glyph", "")
        if not meaning:
            return ""
        if meaning not in self.design["meanings"]:
            raise DesignError(f"family {family['name']}: {name} has unknown meaning {meaning}")
        return self.design["meanings"][meaning]["glyph"]

    def caption_of(self, name, family):
        captions = family.get("captions", {})
        if name in captions:
            return captions[name]
        if family.get("caption", "none") != "auto":
            return family.get("caption_text", "")
        text = name
        for pattern in family.get("strip", []):
            text = re.sub(pattern, "", text)
        words = [w for w in re.split(r"[_\-\s]+", text) if w]
        spaced = []
        for word in words:
            spaced.extend(re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+|[^A-Za-z0-9]+", word))
        return " ".join(spaced).replace(" + ", "+").strip()

    def scheme_of(self, stem, family):
        scheme = family.get("scheme", "")
        if scheme != "by-name":
            return scheme
        for word, key in self.scheme_words:
            if re.search(r"(^|_)" + re.escape(word) + r"($|_)", stem):
                return key
        raise DesignError(f"family {family['name']}: no colour scheme in the name {stem}")

    def resolve(self, named):
        family = self.family_of(named.path)
        stem = named.stem
        name, state = self.split_state(stem, family)
        size = family.get("sizes", {}).get(stem) or family.get("sizes", {}).get(name) or family["size"]
        return Picture(
            path=named.path,
            family=family,
            name=name,
            stem=stem,
            size=(int(size[0]), int(size[1])),
            state=state,
            glyph=self.glyph_of(name, family),
            caption=self.caption_of(name, family),
            scheme=self.scheme_of(stem, family),
            hd=named.hd,
            country=named.country,
            params=dict(family.get("params", {})),
        )
