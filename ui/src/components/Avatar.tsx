import { avatarColours } from './avatarColours';

interface AvatarProps {
  name: string;
  color: string;
  size?: number;
  fontSize?: number;
}

// First character by code point, so a name starting with an emoji or a
// rare ideograph outside the basic plane shows it whole.
export function initialOf(name: string): string {
  for (const ch of name) return ch;
  return '';
}

export function Avatar({ name, color, size = 40, fontSize = 16 }: AvatarProps) {
  const shown = avatarColours(color);
  return (
    <div
      class="avatar"
      style={{
        width: `${size}px`,
        height: `${size}px`,
        fontSize: `${fontSize}px`,
        background: shown.background,
        color: shown.text,
      }}
    >
      {initialOf(name)}
    </div>
  );
}
