// The outline glyphs of the interface, by what they show. Lucide's defaults
// (24-unit grid, stroke 2, round caps and joins, current colour) are the look.
import {
  Calendar,
  ChevronLeft,
  Download,
  Eye,
  EyeOff,
  GitBranch,
  LayoutDashboard,
  Lock,
  MessageCircle,
  Network,
  Pencil,
  Plus,
  Search,
  Settings,
  Tag,
  Trash,
  Upload,
  Users,
  X,
  type LucideIcon,
} from 'lucide-preact';

export const GLYPHS = {
  dashboard: LayoutDashboard,
  people: Users,
  branch: GitBranch,
  speechBubble: MessageCircle,
  gear: Settings,
  padlock: Lock,
  network: Network,
  eye: Eye,
  crossedEye: EyeOff,
  plus: Plus,
  magnifier: Search,
  pencil: Pencil,
  trash: Trash,
  cross: X,
  tag: Tag,
  download: Download,
  calendar: Calendar,
  upload: Upload,
  back: ChevronLeft,
} satisfies Record<string, LucideIcon>;

export type GlyphName = keyof typeof GLYPHS;

interface GlyphProps {
  name: GlyphName;
  size: number;
  color?: string;
  class?: string;
}

export function Glyph({ name, size, color, class: className }: GlyphProps) {
  const Icon = GLYPHS[name];
  return <Icon size={size} color={color ?? 'currentColor'} class={className} aria-hidden="true" />;
}
