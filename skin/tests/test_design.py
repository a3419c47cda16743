"""How the skin reads names: states, meanings and schemes from file names, the
image table's rows, and the painters' state looks."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from skinlib import design as D  # noqa: E402
from skinlib import names, painters  # noqa: E402

DESIGN = D.load(os.path.join(os.path.dirname(HERE), "design.toml"))


class NameReading(unittest.TestCase):
    def setUp(self):
        self.resolver = D.Resolver(DESIGN)
        self.plain = {"name": "plain", "match": ["*"], "draw": "icon", "size": [8, 8]}

    def test_states_come_from_the_name_ending(self):
        cases = [
            ("AppExit_Disable", ("AppExit", "disabled")),
            ("CPI_MusDis", ("CPI_Mus", "disabled")),
            ("Check_Dis", ("Check", "disabled")),
            ("Dis", ("", "disabled")),
            ("Menu_Over", ("Menu", "pressed")),
            ("FloatingMenu_Go_Ovr", ("FloatingMenu_Go", "pressed")),
            ("FloatingMenu_Back_hold", ("FloatingMenu_Back", "focused")),
            ("Button_Click", ("Button", "pressed")),
            ("Discovery", ("Discovery", "normal")),
        ]
        for stem, expected in cases:
            self.assertEqual(self.resolver.split_state(stem, self.plain), expected, stem)
        self.assertEqual(self.resolver.split_state("Menu_Over", dict(self.plain, states=False)),
                         ("Menu_Over", "normal"))

    def test_meanings_prefer_whole_words(self):
        cases = [
            ("AppExit", "exit"),
            ("Don'tUpdate", "cancelled"),
            ("DO-not-run", "cancelled"),
            ("MusicLibrary", "music"),
            ("CPI_MyPictures", "picture"),
            ("CPI_Cal", "calendar"),
            ("TaskSwitcher", "tasks"),
            ("02_SVI_Vol_Internal", "volume"),
            ("Calibration", "calibration"),
        ]
        for name, meaning in cases:
            self.assertEqual(self.resolver.meaning_of(name), meaning, name)

    def test_scheme_words_in_names(self):
        family = dict(self.plain, scheme="by-name")
        cases = [
            ("TabMenu_BlueGreen_01", "bluegreen"),
            ("TabMenu_Blue_Bottom", "blue"),
            ("Initial_Point_DY", "darkyellow"),
            ("Remote_CDCase_Focus_Violet", "violet"),
            ("CDCase_focus_Red", "red"),
        ]
        for stem, scheme in cases:
            self.assertEqual(self.resolver.scheme_of(stem, family), scheme, stem)
        with self.assertRaises(D.DesignError):
            self.resolver.scheme_of("TabMenu_Green_01", family)

    def test_a_path_no_family_draws_is_an_error(self):
        with self.assertRaises(D.DesignError):
            self.resolver.family_of("Elsewhere/Unknown.png")


class TableReading(unittest.TestCase):
    def test_rows_keep_names_letter_for_letter(self):
        text = r'''
            {1047, L"\\Img\\", L".png", true},
            {3013, L"\\Img\\", L"AutoArrage.png", false},
            {12705, L"\\Img\\", L"Don'tUpdate.png", true},
            {20845, L"\\Img\\Music2\\", L"Genre_RaphiphopR&B.png", true},
            {30141, L"\\ImgHD\\RemoteControl\\", L"", true},
        '''
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
            f.write(text)
        try:
            rows = names.image_table(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(rows, [
            (1047, None, True),
            (3013, "Img/AutoArrage.png", False),
            (12705, "Img/Don'tUpdate.png", True),
            (20845, "Img/Music2/Genre_RaphiphopR&B.png", True),
            (30141, None, True),
        ])


class StateLooks(unittest.TestCase):
    def picture(self, stem):
        resolver = D.Resolver(DESIGN)
        return resolver.resolve(names.NamedPicture("ImgHD/RemoteControl/Button_1/" + stem + ".png", hd=True))

    def test_disabled_is_grey_and_faded_pressed_is_darker(self):
        look = painters.Look(DESIGN)
        normal = painters.paint_picture(self.picture("Play"), look)
        pressed = painters.paint_picture(self.picture("Play_Over"), look)
        disabled = painters.paint_picture(self.picture("Play_Disable"), look)
        self.assertEqual(normal.size, (182, 174))
        self.assertEqual(normal.size, disabled.size)
        centre = (91, 110)
        # The key's face below the glyph: pressed darker, disabled grey and faded.
        n, p, d = normal.getpixel(centre), pressed.getpixel(centre), disabled.getpixel(centre)
        self.assertLess(sum(p[:3]), sum(n[:3]))
        self.assertEqual(d[0], d[1])
        self.assertEqual(d[1], d[2])
        self.assertLess(d[3], n[3] * 0.6)


if __name__ == "__main__":
    unittest.main()
