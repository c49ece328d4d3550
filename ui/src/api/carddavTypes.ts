// The address-book sync's records, as the core's carddav_* commands give them.

export interface AddressBookChoice {
  href: string;
  name: string;
}

export interface CardDavAccount {
  url: string;
  username: string;
  addressbook: string;
  // RFC 3339 time of the last sync that finished, or null.
  last_sync: string | null;
  // The last sync's failure in plain words, or null after a good one.
  last_error: string | null;
}

export interface CardDavSyncCounts {
  created_local: number;
  created_remote: number;
  updated_local: number;
  updated_remote: number;
  deleted_local: number;
  deleted_remote: number;
  conflicts: number;
}
